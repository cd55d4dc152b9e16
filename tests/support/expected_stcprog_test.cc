// stcprog's lines in tests/expected/ are the tool's own.
#include <gtest/gtest.h>

#include "tests/support/expected_lines.h"
#include "stcprog/sdcc_build.h"

using namespace stcprog;

namespace {

TEST(ExpectedStcprog, LinesAreTheToolsCommands) {
  EXPECT_EQ(expected::Line("stcprog", "compile"), kCompileCommand);
  EXPECT_EQ(expected::Line("stcprog", "convert"), kConvertCommand);
}

}  // namespace
