// stcprog's lines in tests/expected/ are the tool's own.
#include <gtest/gtest.h>

#include "stcprog/sdcc_build.h"
#include "tests/support/expected_lines.h"

using namespace stcprog;

namespace {

TEST(ExpectedStcprog, LinesAreTheToolsCommands) {
  EXPECT_EQ(expected::Line("stcprog", "compile"), kCompileCommand);
  EXPECT_EQ(expected::Line("stcprog", "convert"), kConvertCommand);
}

}  // namespace
