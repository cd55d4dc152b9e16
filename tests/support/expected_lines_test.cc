// The reader of tests/expected/: holes filled once, and a missing file or entry stops the
// test program instead of yielding an empty line to compare with.
#include "tests/support/expected_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ExpectedFill, EveryHoleOnceWithItsValue) {
  const struct {
    const char* text;
    const char* filled;
  } cases[] = {
      {R"({T}\ch32v103\main.cpp)", R"(C:\Tools\\ch32v103\main.cpp)"},
      {R"(-T{T}ch32v103\Ld\Link.ld)", R"(-TC:\Tools\ch32v103\Ld\Link.ld)"},
      {R"("user.elf" {D}\main.hex)", R"("user.elf" C:\Users\pupil\Desktop\main.hex)"},
      {"-n COM{N}", "-n COM12"},
      {"{T}{T}{D}{N}", R"(C:\Tools\C:\Tools\C:\Users\pupil\Desktop12)"},
      // Only the three holes are holes; other braces stay as they are.
      {"{X} {T {N", "{X} {T {N"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(
        expected::Fill(
            c.text, {{"{T}", "C:\\Tools\\"}, {"{D}", "C:\\Users\\pupil\\Desktop"}, {"{N}", "12"}}),
        c.filled);
  }
}

// A value that holds a hole's spelling is not filled again.
TEST(ExpectedFill, ValuesAreNotSearchedForHoles) {
  EXPECT_EQ(expected::Fill("{T}|{D}", {{"{T}", "/t/{D}/"}, {"{D}", "/d/{T}"}}), "/t/{D}/|/d/{T}");
  // A hole of another length, as the end-to-end tests fill ({ports}).
  EXPECT_EQ(expected::Fill("a{ports}b{port}", {{"{ports}", "{port}"}}), "a{port}b{port}");
}

// Blanks inside and at the end of an entry are part of its text.
TEST(ExpectedLine, TextIsBetweenTheFirstAndTheLastBar) {
  const std::string image = expected::Line("voiceprog", "image");
  EXPECT_EQ(image.front(), 'r');
  EXPECT_EQ(image.substr(image.size() - 2), "\" ");
  EXPECT_NE(image.find("\"sample_asr.elf\"  \""), std::string::npos);
}

TEST(ExpectedLineDeathTest, MissingFileOrEntryStopsTheProgram) {
#ifdef _WIN32
  // A death test re-runs the test program as a child; under Wine that has been seen to end
  // the whole run without a verdict. The reader is the same code on Linux, where this runs.
  GTEST_SKIP() << "death tests are left to the Linux build";
#endif
  EXPECT_DEATH(expected::Line("no-such-tool", "compile"), "no-such-tool\\.txt");
  EXPECT_DEATH(expected::Line("stcprog", "no-such-entry"), "stcprog\\.txt: no entry no-such-entry");
  // A name that only begins like an entry's is another name.
  EXPECT_DEATH(expected::Line("stcprog", "comp"), "no entry comp");
}

}  // namespace
