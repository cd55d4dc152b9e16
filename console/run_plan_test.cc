#include "console/run_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/tools.h"
#include "core/command_line.h"

namespace {

RunValues Values(const char* tool, bool word0 = false, bool word1 = false) {
  RunValues v;
  v.tool_folder = tool;
  v.desktop_folder = "C:\\Users\\pupil\\Desktop";
  v.word[0] = word0;
  v.word[1] = word1;
  return v;
}

const char kCompileFlags[] =
    R"( -march=rv32imac -mabi=ilp32 -msmall-data-limit=8 -mno-save-restore -Os -fmessage-length=0  -fpermissive -fsigned-char -ffunction-sections -fdata-sections -fno-rtti -fno-exceptions -Wunused -Wuninitialized  -g -I. -I)";
const char kLinkFlags[] =
    R"( -march=rv32imac -mabi=ilp32  -msmall-data-limit=8 -mno-save-restore -Os -fmessage-length=0  -fpermissive -fsigned-char -ffunction-sections -fdata-sections -Wunused -Wuninitialized  -g  -T)";

TEST(ConsoleCommands, Ch32CompileAndConvertAreTheFixedLines) {
  const RunValues v = Values("C:\\Tools\\");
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
          JoinCommand(t.tool->link, Values("C:\\Tools\\", c.serial, c.rtos)),
          std::string(R"(C:\Tools\\lumo-asr\RISCV-GCC\bin\riscv-none-embed-g++)") + kLinkFlags +
              R"(C:\Tools\ch32v103\Ld\)" + t.script +
              R"(  -nostartfiles -Xlinker --gc-sections -L"ch32v103\lib"   --specs=nano.specs --specs=nosys.specs -o user.elf )" +
              objects + R"(ch32v103\out\)" + t.wiring +
              R"(  ch32v103\out\main.o  C:\Tools\ch32v103\out\core.a -lRV3UFI )");
    }
  }
}

TEST(ConsoleCommands, Ch57LinesAndTheBleLibrary) {
  const RunValues v = Values("D:\\LumoBlock\\");
  EXPECT_EQ(
      JoinCommand(kCh57BuildTool.compile, v),
      std::string(R"(D:\LumoBlock\\lumo-asr\RISCV-GCC\bin\riscv-none-embed-g++)") + kCompileFlags +
          R"(D:\LumoBlock\\ch57x\temp\ -ID:\LumoBlock\\ch57x\inc -ID:\LumoBlock\\ch57x\StdPeriphDriver -ID:\LumoBlock\\ch57x\myLib  -std=gnu99 -c  -o ch57x\main.o D:\LumoBlock\\ch57x\main.c)");
  const std::string link =
      std::string(R"(D:\LumoBlock\\lumo-asr\RISCV-GCC\bin\riscv-none-embed-g++)") + kLinkFlags +
      R"(D:\LumoBlock\\ch57x\temp\LD\Link.ld  -nostartfiles -Xlinker --gc-sections -L"ch57x\temp"   --specs=nano.specs --specs=nosys.specs -o ch57x\user.elf D:\LumoBlock\\ch57x\temp\startup_CH573.o  D:\LumoBlock\\ch57x\temp\core_riscv.o  D:\LumoBlock\\ch57x\temp\Stream.o  D:\LumoBlock\\ch57x\temp\Print.o  D:\LumoBlock\\ch57x\temp\WString.o  D:\LumoBlock\\ch57x\temp\wiring.o  ch57x\main.o  D:\LumoBlock\\ch57x\temp\core.a -lISP573 )";
  EXPECT_EQ(JoinCommand(kCh57BuildTool.link, v), link);
  // Word 1 of this profile is unused: it changes nothing.
  EXPECT_EQ(JoinCommand(kCh57BuildTool.link, Values("D:\\LumoBlock\\", false, true)), link);
  EXPECT_EQ(JoinCommand(kCh57BuildTool.link, Values("D:\\LumoBlock\\", true)),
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
    for (Pieces pieces : {tool->compile, tool->link, tool->convert}) {
      RunValues plain = Values("C:\\Program|Files\\Lumo|Block\\", true, true);
      plain.desktop_folder = "C:\\Users\\First|Last\\Desktop";
      RunValues blanked = Values("C:\\Program Files\\Lumo Block\\", true, true);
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
  RunValues v = Values("C:\\Program Files\\Lumo\\");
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
  const RunValues v = Values("C:\\My Tools\\");
  EXPECT_EQ(PathOf(kCh32HexTool.user_program, v), "C:\\My Tools\\\\ch32v103\\main.cpp");
  EXPECT_EQ(PathOf(kCh32HexTool.image, v), "C:\\Users\\pupil\\Desktop\\main.hex");
  EXPECT_EQ(PathOf(kCh32DriveTool.image, v), "C:\\My Tools\\\\download.bin");
  EXPECT_EQ(PathOf(kCh57BuildTool.image, v), "C:\\My Tools\\\\ch57x\\download.bin");
}

}  // namespace
