// The prepared program keeps the pupil's line numbers: each block the preparation inserts is
// followed by a #line directive, and the compilers count every later line from it. Checked
// here by reading the prepared text as a C preprocessor numbers its lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/prepare.h"
#include "tests/support/test_util.h"

namespace fs = std::filesystem;

namespace {

// The line each tag "@N" of the text stands on as the preprocessor numbers lines: CR LF, LF
// and CR end a line, and a line "#line N" makes the next line N. Tag N -> its lines.
std::map<int, std::vector<int>> TagLines(const std::string& text) {
  std::map<int, std::vector<int>> tags;
  int line = 1;
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string content = text.substr(start, end - start);
    const size_t digits = content.find_first_not_of("0123456789", 6);
    if (content.compare(0, 6, "#line ") == 0 && content.size() > 6 && digits == std::string::npos) {
      line = std::stoi(content.substr(6));
    } else {
      for (size_t at = content.find('@'); at != std::string::npos; at = content.find('@', at + 1))
        tags[std::stoi(content.substr(at + 1))].push_back(line);
      ++line;
    }
    if (end == text.size()) break;
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return tags;
}

std::string Joined(const std::vector<std::string>& lines, const std::string& line_end) {
  std::string text;
  for (const std::string& line : lines) text += line + line_end;
  return text;
}

// Programs whose line N holds the tag @N (some twice: before and after a place where an
// array goes in the middle of the line). Arrays of every size go before and after tagged
// lines, and splits fall inside lines and between the CR and LF of a line end.
struct LinesCase {
  const char* what;
  const TargetProfile& profile;
  std::vector<std::string> lines;
};
const LinesCase kCases[] = {
    {"stc8, header split inside the include line",
     kStc8Profile,
     {"// @1 all sizes", "#include \"STC8HX.h\" // @2", "// @3",
      u8"void f(void) { show_font12(\"你\"); show_font24(\"好\"); } // @4",
      u8"/* @5 */ static void setup() { BadgeDisplay_hzs(\"你好\"); show_font16(\"你好\"); } // @5",
      u8"void loop() { show_font32(\"好\"); BadgeDisplay_hzs(\"好\"); } // @6", "// @7"}},
    {"stc8, header split after the include line's first line-end byte",
     kStc8Profile,
     {"#include \"STC8HX.h\"", u8"void setup() { show_font16(\"你\"); } // @2",
      u8"void loop() { show_font12(\"好\"); } // @3"}},
    {"voice, arrays before main",
     kVoiceProfile,
     {"// @1", "#include \"asr.h\" // @2", u8"void f(void) { draw_hanzi_12(\"你\"); } // @3",
      u8"/* @4 */ int main(void) { draw_hanzi_16(\"你好\"); draw_hanzi_24(\"好\"); // @4",
      u8"  draw_hanzi_32(\"好\"); BadgeDisplay_hzs(\"你\"); } // @5", "// @6"}},
    {"ch32v103 without its header: after the first include's line",
     kCh32v103Profile,
     {"#include <other.h> // @1", "// @2",
      u8"int main() { draw_hanzi_16(\"你\"); draw_hanzi_12(\"好\"); draw_hanzi_16(\"好\"); } // "
      u8"@3"}},
    {"ch57x without an include: at the very start",
     kCh57xProfile,
     {"// @1", u8"int main() { draw_hanzi_16(\"你\"); draw_hanzi_32(\"好\"); } // @2"}},
    {"stc8 without an include: before the prefix",
     kStc8Profile,
     {"// @1", u8"void loop() { BadgeDisplay_hzs(\"你\"); show_font12(\"好\"); } // @2"}},
};

TEST(PreparedLines, EveryLineKeepsItsNumber) {
  ScratchFolder folder;
  WriteFontFixtures();
  for (const LinesCase& c : kCases) {
    for (const char* line_end : {"\n", "\r\n", "\r"}) {
      SCOPED_TRACE(std::string(c.what) + ", line ends " + testing::PrintToString(line_end));
      std::string path = c.profile.user_program;
      for (char& ch : path)
        if (ch == '\\') ch = '/';
      fs::create_directories(fs::path(path).parent_path());
      const std::string program = Joined(c.lines, line_end);
      WriteFile(path, program);
      const PreparedProgram prepared = PrepareUserProgram(c.profile, c.profile.user_program);
      ASSERT_TRUE(prepared.written);
      ASSERT_GT(prepared.markers, 0);
      const std::string out = ReadFile(path);
      const std::map<int, std::vector<int>> tags = TagLines(out);
      EXPECT_EQ(tags, TagLines(program)) << out;
    }
  }
}

}  // namespace
