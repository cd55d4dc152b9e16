#include "console/run_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/command_line.h"
#include "console/tools.h"
#include "core/step_runner.h"
#include "platform/host.h"
#include "tests/support/step_child_command.h"

using namespace console;

namespace {

// The values of a run of the tool in the folder, with the feature words the program holds.
RunValues Values(const ConsoleTool& tool, const char* folder, std::vector<std::string> words = {}) {
  RunValues v;
  v.tool_folder = folder;
  v.desktop_folder = "C:\\Users\\pupil\\Desktop";
  v.user_program = tool.profile->user_program;
  v.words = std::move(words);
  return v;
}

std::vector<std::string> Words(bool serial, bool rtos) {
  std::vector<std::string> words;
  if (serial) words.push_back("HardwareSerial");
  if (rtos) words.push_back("FreeRTOS");
  return words;
}

// The lines themselves are compared with tests/expected/ by the expected-lines test; here:
// the feature words of another board family change nothing.
TEST(ConsoleCommands, OtherFamiliesWordsChangeNothing) {
  const RunValues plain = Values(kCh57BuildTool, "D:\\LumoBlock\\");
  const RunValues others = Values(kCh57BuildTool, "D:\\LumoBlock\\", Words(true, true));
  EXPECT_EQ(JoinCommand(kCh57BuildTool.link, others), JoinCommand(kCh57BuildTool.link, plain));
  const RunValues ble = Values(kCh32HexTool, "C:\\Tools\\", {"CH57X_BLEInit"});
  EXPECT_EQ(JoinCommand(kCh32HexTool.link, ble),
            JoinCommand(kCh32HexTool.link, Values(kCh32HexTool, "C:\\Tools\\")));
}

// A folder with blanks: every argument holding it is quoted, so that the command line splits
// into the same arguments as for a folder without blanks.
TEST(ConsoleCommands, FoldersWithBlanksAreQuotedArgumentByArgument) {
  const ConsoleTool* tools[] = {&kCh32HexTool, &kCh32DriveTool, &kCh57BuildTool};
  for (const ConsoleTool* tool : tools) {
    for (const std::string& pieces : {tool->compile, tool->link, tool->convert}) {
      const std::vector<std::string> all = {"HardwareSerial", "FreeRTOS", "CH57X_BLEInit"};
      RunValues plain = Values(*tool, "C:\\Program|Files\\Lumo|Block\\", all);
      plain.desktop_folder = "C:\\Users\\First|Last\\Desktop";
      RunValues blanked = Values(*tool, "C:\\Program Files\\Lumo Block\\", all);
      blanked.desktop_folder = "C:\\Users\\First Last\\Desktop";
      const std::string line = JoinCommand(pieces, blanked);
      SCOPED_TRACE(line);
      std::vector<std::string> expected = SplitCommandLine(JoinCommand(pieces, plain));
      for (std::string& arg : expected)
        for (char& c : arg)
          if (c == '|') c = ' ';
      EXPECT_EQ(SplitCommandLine(line), expected);
    }
  }
  RunValues v = Values(kCh32HexTool, "C:\\Program Files\\Lumo\\");
  v.desktop_folder = "C:\\Users\\First Last\\Desktop";
  EXPECT_EQ(
      JoinCommand(kCh32HexTool.convert, v),
      R"("C:\Program Files\Lumo\\lumo-asr\RISCV-GCC\bin\riscv-none-embed-objcopy" -O ihex "user.elf" "C:\Users\First Last\Desktop\main.hex")");
  // An argument that ends in a backslash keeps it: the backslash before the closing quote
  // is doubled.
  const std::string compile = JoinCommand(kCh57BuildTool.compile, v);
  EXPECT_NE(compile.find(R"( "-IC:\Program Files\Lumo\\ch57x\temp\\" "-IC:)"), std::string::npos)
      << compile;
}

// Every character a folder name may hold reaches the program as it stands, through the real
// splitter of the platform: the child's C runtime on Windows, the platform layer's split on
// Linux (where the host's backslashes become slashes). A quote or a tab in the user's folder
// no longer adds arguments or splits one (HOME='/x" --extra "y' once gave objcopy two more).
TEST(ConsoleCommands, EveryCharacterOfAFolderReachesTheProgram) {
  std::string characters = "\t ";
  for (char c = 0x21; c < 0x7F; ++c) characters += c;
  for (const std::string& inner : {characters, std::string("x\" --extra-injected-arg \"y"),
                                   std::string("ends in a quote\""), std::string("a\\\"b\\")}) {
    SCOPED_TRACE(inner);
    RunValues v = Values(kCh32HexTool, "C:\\Tools\\");
    v.desktop_folder = "C:\\Users\\" + inner;
    StepRunner runner;
    runner.Begin();
    const ending::Ending end = runner.Run(
        JoinCommand(StepChildCommand("args -O ihex \"user.elf\" {D}\\main.hex"), v), 10000);
    EXPECT_TRUE(end.ok()) << ending::Describe(end);
    std::string expected = "[-O][ihex][user.elf][" + v.desktop_folder + "\\main.hex]";
    if (host::NativePath("\\") == "/")
      for (char& c : expected)
        if (c == '\\') c = '/';
    EXPECT_EQ(runner.ReadCapture(100000), expected);
  }
}

TEST(ConsolePaths, PathsAreNeverQuoted) {
  const RunValues v = Values(kCh32HexTool, "C:\\My Tools\\");
  EXPECT_EQ(PathOf(kCh32HexTool.image, v), "C:\\Users\\pupil\\Desktop\\main.hex");
  EXPECT_EQ(PathOf(kCh32DriveTool.image, v), "C:\\My Tools\\\\download.bin");
  EXPECT_EQ(PathOf(kCh57BuildTool.image, v), "C:\\My Tools\\\\ch57x\\download.bin");
}

}  // namespace
