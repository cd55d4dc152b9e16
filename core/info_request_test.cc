// The answers themselves, as a user gets them from each program on both platforms, are
// tests/e2e/info_test.cc's.
#include "core/info_request.h"

#include <gtest/gtest.h>

namespace {

// Only a first argument that is exactly --help or --version asks; every other command line,
// the host's among them, runs the tool as ever.
TEST(InfoRequest, TheFirstArgumentExactly) {
  const struct {
    const char* line;
    info::Request request;
  } cases[] = {
      {"stcprog --help", info::Request::kHelp},
      {"stcprog --version", info::Request::kVersion},
      {R"("C:\My Tools\stcprog.exe" --version)", info::Request::kVersion},
      {"/opt/tools/ch32hex --help extra", info::Request::kHelp},
      {"stcprog COM3", info::Request::kNone},
      {"stcprog COM3 --help", info::Request::kNone},
      {"stcprog --helpme", info::Request::kNone},
      {"stcprog -h", info::Request::kNone},
      {"stcprog", info::Request::kNone},
      {"", info::Request::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(info::RequestOf(c.line), c.request);
  }
}

}  // namespace
