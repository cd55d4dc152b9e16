#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "stcprog/sdcc_build.h"
#include "tests/support/test_util.h"

using namespace stcprog;

namespace {

// The image length is the index of the last byte that is not 0xFF, looked for from the
// second-to-last byte down to byte 1.
TEST(ImageLength, LastByteThatIsNotErased) {
  const struct {
    const char* label;
    std::string bytes;
    long length;
  } cases[] = {
      {"program up to 299", std::string(300, '\x12') + std::string(65236, '\xFF'), 299},
      {"all erased", std::string(65536, '\xFF'), 65536},
      {"only byte 0 set", "\x02" + std::string(65535, '\xFF'), 65536},
      {"the last byte is never looked at", std::string(65535, '\xFF') + "\x01", 65536},
      {"second-to-last set", std::string(65534, '\xFF') + "\x01\xFF", 65534},
      {"two bytes", "\x01\x02", 2},
      {"one byte", "\x01", 1},
      {"empty", "", 0},
      {"three bytes", "\xFF\x05\xFF", 1},
  };
  ScratchFolder scratch;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    WriteFile("main.bin", c.bytes);
    std::FILE* f = std::fopen("main.bin", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ImageLength(f), c.length);
    EXPECT_EQ(std::ftell(f), 0);
    std::fclose(f);
  }
}

TEST(StcPaths, FromTheToolFolder) {
  const StcPaths p = StcPathsFor("C:\\Tools\\");
  EXPECT_EQ(p.user_program, "C:\\Tools\\lumo\\main.c");
  EXPECT_EQ(p.hex, "C:\\Tools\\lumo\\out\\main.ihx");
  EXPECT_EQ(p.image, "C:\\Tools\\lumo\\main.bin");
}

}  // namespace
