// The console tools' lines in tests/expected/ are what the tools' command tables join to, for
// every combination of the feature words: the link entries are named after the profile's
// words, so a word renamed in the profile fails here as well.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/tools.h"
#include "tests/support/expected_lines.h"

using namespace console;

namespace {

struct Tool {
  const char* name;
  const ConsoleTool* tool;
};
const Tool kTools[] = {
    {"ch32hex", &kCh32HexTool}, {"ch32drive", &kCh32DriveTool}, {"ch57build", &kCh57BuildTool}};

// The link entry for the words present, in the profile's order: "link", "link+A", "link+B",
// "link+A+B".
std::string LinkName(const RunValues& v) {
  std::string name = "link";
  for (const std::string& word : v.words) name += "+" + word;
  return name;
}

// The feature-word combinations that the profile has words for.
std::vector<RunValues> Runs(const ConsoleTool& tool, const std::string& folder,
                            const std::string& desktop) {
  std::vector<RunValues> runs;
  for (int bits = 0; bits < 4; ++bits) {
    RunValues v{folder, desktop, tool.profile->user_program, {}};
    bool possible = true;
    for (int i = 0; i < 2; ++i) {
      if (!(bits & (1 << i))) continue;
      if (!tool.profile->feature_words[i]) possible = false;
      if (possible) v.words.push_back(tool.profile->feature_words[i]);
    }
    if (possible) runs.push_back(v);
  }
  return runs;
}

std::vector<std::string> Expected(const Tool& t, const RunValues& v) {
  const std::string names[] = {"compile", LinkName(v), "convert"};
  std::vector<std::string> lines;
  for (const std::string& name : names)
    lines.push_back(expected::Fill(expected::Line(t.name, name),
                                   {{"{T}", v.tool_folder}, {"{D}", v.desktop_folder}}));
  return lines;
}

std::vector<std::string> Joined(const ConsoleTool& tool, const RunValues& v) {
  return {JoinCommand(tool.compile, v), JoinCommand(tool.link, v), JoinCommand(tool.convert, v)};
}

TEST(ExpectedConsole, LinesAreTheJoinedTables) {
  for (const char* folder : {"C:\\Tools\\", "/home/pupil/tools/"}) {
    for (const Tool& t : kTools) {
      for (const RunValues& v : Runs(*t.tool, folder, "C:\\Users\\pupil\\Desktop")) {
        SCOPED_TRACE(std::string(t.name) + " " + folder + " " + LinkName(v));
        EXPECT_EQ(Expected(t, v), Joined(*t.tool, v));
      }
    }
  }
}

TEST(ExpectedConsole, IspProgramIsTheTools) {
  EXPECT_EQ(expected::Line("ch57build", "isp"), kIspProgram);
}

}  // namespace
