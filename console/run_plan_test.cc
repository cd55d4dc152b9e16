#include "console/run_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/tools.h"
#include "core/command_line.h"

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

const char kCompileFlags[] =
    R"( -march=rv32imac -mabi=ilp32 -msmall-data-limit=8 -mno-save-restore -Os -fmessage-length=0  -fpermissive -fsigned-char -ffunction-sections -fdata-sections -fno-rtti -fno-exceptions -Wunused -Wuninitialized  -g -I. -I)";
const char kLinkFlags[] =
    R"( -march=rv32imac -mabi=ilp32  -msmall-data-limit=8 -mno-save-restore -Os -fmessage-length=0  -fpermissive -fsigned-char -ffunction-sections -fdata-sections -Wunused -Wuninitialized  -g  -T)";

TEST(ConsoleCommands, Ch32CompileAndConvertAreTheFixedLines) {
  const RunValues v = Values(kCh32HexTool, "C:\\Tools\\");
  EXPECT_EQ(
      JoinCommand(kCh32HexTool.compile, v),
      std::string(R"(C:\Tools\\lumo-asr\RISCV-GCC\bin\riscv-none-embed-g++)") + kCompileFlags +
          R"(C:\Tools\\ch32v103\myLib -IC:\Tools\\ch32v103\Lib -IC:\Tools\\ch32v103\Peripheral\inc -IC:\Tools\\ch32v103\User -IC:\Tools\\ch32v103\Debug -IC:\Tools\\ch32v103\Core    -c  -o ch32v103\out\main.o C:\Tools\\ch32v103\main.cpp)");
  EXPECT_EQ(JoinCommand(kCh32DriveTool.compile, v), JoinCommand(kCh32HexTool.compile, v));
  EXPECT_EQ(
      JoinCommand(kCh32HexTool.convert, v),
      R"(C:\Tools\\lumo-asr\RISCV-GCC\bin\riscv-none-embed-objcopy -O ihex "user.elf" C:\Users\pupil\Desktop\main.hex)");
  EXPECT_EQ(
      JoinCommand(kCh32DriveTool.convert, v),
      R"(C:\Tools\\lumo-asr\RISCV-GCC\bin\riscv-none-embed-objcopy -O binary "user.elf" "download.bin" )");
}

// The object list of the CH32V103 link for every combination of the two feature words.
TEST(ConsoleCommands, Ch32LinkFollowsTheFeatureWords) {
  const char* kO = R"(C:\Tools\\ch32v103\obj\)";
  struct Case {
    bool serial, rtos;
    std::vector<std::string> objects;
  } cases[] = {
      {false,
       false,
       {"startup_ch32v10x.o", "system_ch32v10x.o", "ch32v10x_it.o", "core_riscv.o", "Stream.o",
        "Print.o", "WString.o", "itoa.o"}},
      {true,
       false,
       {"startup_ch32v10x.o", "system_ch32v10x.o", "ch32v10x_it.o", "core_riscv.o",
        "HardwareSerial.o", "Stream.o", "Print.o", "WString.o", "itoa.o"}},
      {false,
       true,
       {"startup_ch32v10x.o", "system_ch32v10x.o", "portasm.o", "core_riscv.o", "Stream.o",
        "Print.o", "WString.o", "itoa.o"}},
      {true,
       true,
       {"startup_ch32v10x.o", "system_ch32v10x.o", "portasm.o", "core_riscv.o", "HardwareSerial.o",
        "Stream.o", "Print.o", "WString.o", "itoa.o"}},
  };
  struct Tool {
    const ConsoleTool* tool;
    const char* script;
    const char* wiring;
  } tools[] = {{&kCh32HexTool, "normal.ld", "wiring_n.o"},
               {&kCh32DriveTool, "Link.ld", "wiring.o"}};
  for (const Tool& t : tools) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(t.script) + (c.serial ? " serial" : "") + (c.rtos ? " rtos" : ""));
      std::string objects;
      for (const std::string& o : c.objects) objects += kO + o + "  ";
      EXPECT_EQ(
          JoinCommand(t.tool->link, Values(*t.tool, "C:\\Tools\\", Words(c.serial, c.rtos))),
          std::string(R"(C:\Tools\\lumo-asr\RISCV-GCC\bin\riscv-none-embed-g++)") + kLinkFlags +
              R"(C:\Tools\ch32v103\Ld\)" + t.script +
              R"(  -nostartfiles -Xlinker --gc-sections -L"ch32v103\lib"   --specs=nano.specs --specs=nosys.specs -o user.elf )" +
              objects + R"(ch32v103\out\)" + t.wiring +
              R"(  ch32v103\out\main.o  C:\Tools\ch32v103\out\core.a -lRV3UFI )");
    }
  }
}

TEST(ConsoleCommands, Ch57LinesAndTheBleLibrary) {
  const RunValues v = Values(kCh57BuildTool, "D:\\LumoBlock\\");
  EXPECT_EQ(
      JoinCommand(kCh57BuildTool.compile, v),
      std::string(R"(D:\LumoBlock\\lumo-asr\RISCV-GCC\bin\riscv-none-embed-g++)") + kCompileFlags +
          R"(D:\LumoBlock\\ch57x\temp\ -ID:\LumoBlock\\ch57x\inc -ID:\LumoBlock\\ch57x\StdPeriphDriver -ID:\LumoBlock\\ch57x\myLib  -std=gnu99 -c  -o ch57x\main.o D:\LumoBlock\\ch57x\main.c)");
  const std::string link =
      std::string(R"(D:\LumoBlock\\lumo-asr\RISCV-GCC\bin\riscv-none-embed-g++)") + kLinkFlags +
      R"(D:\LumoBlock\\ch57x\temp\LD\Link.ld  -nostartfiles -Xlinker --gc-sections -L"ch57x\temp"   --specs=nano.specs --specs=nosys.specs -o ch57x\user.elf D:\LumoBlock\\ch57x\temp\startup_CH573.o  D:\LumoBlock\\ch57x\temp\core_riscv.o  D:\LumoBlock\\ch57x\temp\Stream.o  D:\LumoBlock\\ch57x\temp\Print.o  D:\LumoBlock\\ch57x\temp\WString.o  D:\LumoBlock\\ch57x\temp\wiring.o  ch57x\main.o  D:\LumoBlock\\ch57x\temp\core.a -lISP573 )";
  EXPECT_EQ(JoinCommand(kCh57BuildTool.link, v), link);
  // Another family's feature words change nothing.
  EXPECT_EQ(JoinCommand(kCh57BuildTool.link,
                        Values(kCh57BuildTool, "D:\\LumoBlock\\", Words(true, true))),
            link);
  EXPECT_EQ(JoinCommand(kCh57BuildTool.link,
                        Values(kCh57BuildTool, "D:\\LumoBlock\\", {"CH57X_BLEInit"})),
            link + "-lCH57xBLE  ");
  EXPECT_EQ(
      JoinCommand(kCh57BuildTool.convert, v),
      R"(D:\LumoBlock\\lumo-asr\RISCV-GCC\bin\riscv-none-embed-objcopy -O binary "ch57x\user.elf" "ch57x\download.bin" )");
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

TEST(ConsolePaths, PathsAreNeverQuoted) {
  const RunValues v = Values(kCh32HexTool, "C:\\My Tools\\");
  EXPECT_EQ(PathOf(kCh32HexTool.image, v), "C:\\Users\\pupil\\Desktop\\main.hex");
  EXPECT_EQ(PathOf(kCh32DriveTool.image, v), "C:\\My Tools\\\\download.bin");
  EXPECT_EQ(PathOf(kCh57BuildTool.image, v), "C:\\My Tools\\\\ch57x\\download.bin");
}

}  // namespace
