#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stcprog/image.h"

using namespace stcprog;

namespace {

// The last byte to send is the last one that is not 0xFF, looked for from the second-to-last
// byte down to byte 1.
TEST(LastByteToSend, LastByteThatIsNotErased) {
  const struct {
    const char* label;
    std::string bytes;
    long last;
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(LastByteToSend(std::vector<unsigned char>(c.bytes.begin(), c.bytes.end())), c.last);
  }
}

// The run's paths from the tool folder are not restated here: every end-to-end run of stcprog
// finds them (tests/e2e: the prepared lumo\main.c in prepared_program_test.cc, the compile
// step's lumo\out\main.ihx checked by the step, the image lumo\main.bin compared with the
// board's flash in download_test.cc).

}  // namespace
