// voiceprog end to end with recorder stand-ins for the RISC-V toolchain, the module's batch
// file and its download program: on Linux, and for the Windows program under Wine (with a
// headless display). The ports are pseudo-terminals.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures.h"

namespace fs = std::filesystem;

namespace {

using e2e::Outcome;
using e2e::Platform;
using e2e::PseudoPort;
using e2e::Record;
using e2e::VoiceFolder;

const char kOutput[] = "asr-mcu/ASR_MCU_SDK/projects/sample_gpio/project_file/eclipse/pr_output/";

std::string Box(const std::string& text) { return e2e::BoxLine("voiceprog", text); }

// The port message, then the ports of the PC that the tool folder shows.
std::string PortMessage(const VoiceFolder& tools, const std::string& number) {
  return Box("COM" + number + u8" 没有发现，或被其它设备占用\\n（这台电脑现在没有 COM" + number +
             u8"）" + tools.PortHelp());
}

// The download program's command line: under Wine the shell puts the program's name in
// front, quoted as it likes; the parameters after it are ours, byte for byte.
void ExpectDownload(const VoiceFolder& tools, const Record& record, const std::string& port) {
  EXPECT_EQ(record.step, "download");
  const std::string parameters =
      expected::Fill(e2e::ToolLine("voiceprog", "download"), {{"{N}", port}});
  if (tools.platform() == Platform::kLinux) {
    EXPECT_EQ(record.command, tools.Expected("asr-download.exe " + parameters));
  } else {
    ASSERT_GT(record.command.size(), parameters.size());
    EXPECT_EQ(record.command.substr(record.command.size() - parameters.size() - 1),
              " " + parameters);
    EXPECT_NE(record.command.find("asr-download.exe"), std::string::npos) << record.command;
  }
}

class Voiceprog : public ::testing::TestWithParam<Platform> {};

// The whole run: three toolchain steps from the build folder with the toolchain on the
// search path, the batch file from the tool folder and waited for, the port checked and
// free again, the download program told the port.
TEST_P(Voiceprog, BuildsMergesChecksThePortAndHandsOver) {
  VoiceFolder tools(GetParam());
  tools.folder().Write("asr-mcu/main.c", e2e::kVoice.hello);
  PseudoPort port(tools.PortLink(3));
  const bool on_linux = GetParam() == Platform::kLinux;
  // Linux: a search path that ends in separators, so the seam shows.
  const Outcome run = tools.Run(
      "", {"COM3"}, on_linux ? e2e::Environment{"PATH=/usr/bin:/bin::"} : e2e::Environment{});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(tools.Boxes(), "");
  const std::vector<Record> records = tools.Records();
  ASSERT_EQ(e2e::Steps(records),
            (std::vector<std::string>{"compile", "link", "convert", "merge", "download"}));
  EXPECT_EQ(records[0].command, tools.Expected(e2e::ToolLine("voiceprog", "compile")));
  EXPECT_EQ(records[1].command, tools.Expected(e2e::ToolLine("voiceprog", "link")));
  EXPECT_EQ(records[2].command, tools.Expected(e2e::ToolLine("voiceprog", "image")));
  const std::string separator(1, tools.ToolView().back());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(records[i].folder + separator, tools.BuildView());
  for (int i = 3; i < 5; ++i) EXPECT_EQ(records[i].folder + separator, tools.ToolView());
  ExpectDownload(tools, records[4], "3");
  // The batch file's firmware was there when the download program started: its end was
  // waited for. Linux can tell that the port was closed before the hand-off; Wine does not
  // keep a port to one program, so every open there succeeds.
  EXPECT_EQ(records[4].extra, "firmware=64 port=free");

  // The search path the children saw: the toolchain folder added once at the end, with no
  // empty entry at the seam.
  const std::string toolchain =
      tools.ToolView() + (on_linux ? "lumo-asr/RISCV-GCC/bin" : "lumo-asr\\RISCV-GCC\\bin");
  if (on_linux) {
    EXPECT_EQ(records[0].variable, "/usr/bin:/bin:" + toolchain);
  } else {
    const std::string& seen = records[0].variable;
    const std::string tail = ";" + toolchain + ";";
    ASSERT_GT(seen.size(), tail.size()) << seen;
    EXPECT_EQ(seen.substr(seen.size() - tail.size()), tail);
    EXPECT_NE(seen[seen.size() - tail.size() - 1], ';') << seen;
  }
  for (const Record& r : records) EXPECT_EQ(r.variable, records[0].variable);

  // The program was prepared for the module: GBK, the array right before "int main".
  const std::string prepared = tools.folder().Read("asr-mcu/main.c");
  EXPECT_NE(prepared.find("draw_hanzi_16(2,hz16_C4E3BAC3)"), std::string::npos) << prepared;
  EXPECT_LT(prepared.find("const uint8_t hz16_C4E3BAC3[64]={"), prepared.find("int main"));
  if (on_linux) {
    EXPECT_NE(run.output.find(u8"编译中\n编译成功！生成ELF文件中...\n"), std::string::npos)
        << run.output;
    size_t at = 0;
    for (const char* line : {u8"编译成功！生成ELF文件中...", u8"10%",
                             u8"ELF编译成功！生成BIN文件中...", u8"30%", u8"bin编译成功！", u8"40%",
                             u8"烧写文件合成中！", u8"60%", u8"烧写文件中请等待！", u8"70%"}) {
      at = run.output.find(line, at);
      ASSERT_NE(at, std::string::npos) << line << "\n" << run.output;
    }
    EXPECT_EQ(run.output.find("100%"), std::string::npos);
  }
}

// A failed step shows the run's capture (or says how the step failed) and ends the run: no
// later step, no hand-off. A plain compile error and a missing toolchain are cases of the
// release table (release_window_test.cc).
TEST_P(Voiceprog, FailedStepsShowTheCaptureAndEnd) {
  const bool windows = GetParam() == Platform::kWindows;
  const std::string program = "riscv-none-embed-g++";
  const struct {
    const char* plan;
    std::vector<std::string> steps;
    std::string box;
    const char* status;  // the status line while the box shows
  } cases[] = {
      {"compile=warn,link=fail",
       {"compile", "link"},
       std::string(e2e::kLinkLead) + "\\n" + program +
           ": warning: planned warning of the compile step\\n" + program +
           ": error: planned failure of the link step\\n",
       u8"链接失败"},
      {"convert=fail-leave",
       {"compile", "link", "convert"},
       "riscv-none-embed-objcopy: error: planned failure of the convert step\\n",
       u8"BIN文件生成失败"},
      {"compile=silent",
       {"compile"},
       u8"程序 riscv-none-embed-g++ 出错退出（退出码 1），没有输出信息。",
       u8"编译失败！显示失败语句"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plan);
    VoiceFolder tools(GetParam());
    tools.folder().Write("asr-mcu/main.c", e2e::kVoice.hello);
    PseudoPort port(tools.PortLink(3));
    const Outcome run = tools.Run(c.plan);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(e2e::Steps(tools.Records()), c.steps);
    EXPECT_EQ(tools.Boxes(), Box(c.box));
    EXPECT_FALSE(fs::exists(tools.path() / "asr-mcu/Firmware_1.0.0_.bin"));
    if (!windows) {
      EXPECT_NE(run.output.find(std::string(c.status) + "\n"), std::string::npos) << run.output;
      EXPECT_EQ(run.output.find(u8"烧写文件合成中！"), std::string::npos) << run.output;
    }
  }
}

// The outputs of an earlier build are gone before the first step, also without a user
// program, so none of them can pass a step's check; a step that leaves nothing is named
// with its file.
TEST_P(Voiceprog, EarlierOutputsGoFirst) {
  const struct {
    const char* plan;
    const char* missing;  // relative to the tool folder
    std::vector<std::string> steps;
  } cases[] = {
      {"compile=nooutput", "src\\main.o", {"compile"}},
      {"link=nooutput", "sample_asr.elf", {"compile", "link"}},
      {"convert=nooutput", "", {"compile", "link", "convert"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plan);
    VoiceFolder tools(GetParam());
    const std::string output = std::string(kOutput);
    tools.folder().Write(output + "src/main.o", "old object");
    tools.folder().Write(output + "sample_asr.elf", "old elf");
    tools.folder().Write("asr-mcu/user_code/user.bin", "old image");
    const Outcome run = tools.Run(c.plan);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(e2e::Steps(tools.Records()), c.steps);
    std::string file = *c.missing ? tools.BuildView() + c.missing
                                  : tools.ToolView() + "asr-mcu\\user_code\\user.bin";
    if (GetParam() == Platform::kLinux)
      for (char& ch : file)
        if (ch == '\\') ch = '/';
    const std::string program = *c.missing ? "riscv-none-embed-g++" : "riscv-none-embed-objcopy";
    EXPECT_EQ(tools.Boxes(), Box(u8"程序 " + program + u8" 没有生成文件 " + file + u8"。"));
    EXPECT_FALSE(fs::exists(tools.path() / "asr-mcu/user_code/user.bin"));
  }
}

// A port that is not there is reported after the batch file has run, and the download
// program is not started (release_window_test.cc runs COM3 missing and held). The port
// number is every digit after the M of COM; an M in the tool's own path does not count.
TEST_P(Voiceprog, PortFromTheArguments) {
  const struct {
    const char* label;
    const char* folder;
    std::vector<std::string> args;
    const char* number;
  } cases[] = {
      {"four digits", "My Music", {"COM1234"}, "1234"},
      {"no number", "tools", {"COM"}, "0"},
      {"no argument", "tools", {}, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    VoiceFolder tools(GetParam(), c.folder);
    tools.folder().Write("asr-mcu/main.c", e2e::kVoice.hello);
    const Outcome run = tools.Run("", c.args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(e2e::Steps(tools.Records()),
              (std::vector<std::string>{"compile", "link", "convert", "merge"}));
    EXPECT_EQ(tools.Boxes(), PortMessage(tools, c.number));
    if (GetParam() == Platform::kLinux) {
      EXPECT_EQ(run.output.find(u8"烧写文件中请等待！"), std::string::npos);
    }
  }
}

// The port check's message goes on with the PC's ports: here one USB adapter that no ports/
// link names, by its device and by-id name, which the pupil is told is probably the board's.
// Linux: Wine lists no USB adapter (Stcprog.ThePortMessageListsThePcsPorts shows what it lists).
TEST(VoiceprogLinux, ThePortMessageNamesTheOneUsbAdapter) {
  VoiceFolder tools(Platform::kLinux);
  tools.folder().Write("asr-mcu/main.c", e2e::kVoice.hello);
  const fs::path dev = tools.DevFolder();
  e2e::WriteBytes(dev / "ttyACM0", "");
  fs::create_directories(dev / "serial/by-id");
  fs::create_symlink("../../ttyACM0", dev / "serial/by-id/usb-Lumo_Board_0001-if00");
  tools.Run("");
  EXPECT_EQ(tools.Boxes(), Box(u8"COM3 没有发现，或被其它设备占用\\n（这台电脑现在没有 COM3）"
                               u8"\\n这台电脑的串口：\\n"
                               u8"/dev/ttyACM0  usb-Lumo_Board_0001-if00\\n"
                               u8"只有一个 USB 串口：/dev/ttyACM0，板子可能在这个端口上"));
  EXPECT_EQ(e2e::Steps(tools.Records()),
            (std::vector<std::string>{"compile", "link", "convert", "merge"}));
}

// Ports past 9: the check opens the port that the download program is told.
TEST_P(Voiceprog, TwoAndThreeDigitPorts) {
  for (const int n : {12, 123}) {
    SCOPED_TRACE(n);
    VoiceFolder tools(GetParam(), "My Tools");
    tools.folder().Write("asr-mcu/main.c", e2e::kVoice.hello);
    PseudoPort port(tools.PortLink(n));
    tools.Run("", {"COM" + std::to_string(n)});
    const std::vector<Record> records = tools.Records();
    ASSERT_EQ(records.size(), 5u);
    ExpectDownload(tools, records[4], std::to_string(n));
    EXPECT_EQ(tools.Boxes(), "");
  }
}

// Without the batch file there is no download file (last run's is deleted first): the pupil is
// told so, and the download program is not handed the previous program. A download program
// that cannot be started is named. The status line says which step failed.
TEST_P(Voiceprog, MissingHandOffsAreNamed) {
  {
    VoiceFolder tools(GetParam(), "tools", {true, /*batch_file=*/false, true});
    tools.folder().Write("asr-mcu/main.c", e2e::kVoice.hello);
    tools.folder().Write("asr-mcu/Firmware_1.0.0_.bin", "last run's firmware");
    PseudoPort port(tools.PortLink(3));
    const Outcome run = tools.Run("");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(e2e::Steps(tools.Records()),
              (std::vector<std::string>{"compile", "link", "convert"}));
    const std::string firmware = GetParam() == Platform::kWindows ? "asr-mcu\\Firmware_1.0.0_.bin"
                                                                  : "asr-mcu/Firmware_1.0.0_.bin";
    EXPECT_EQ(tools.Boxes(), e2e::BoxLine("voiceprog", u8"没有生成烧写文件 " + firmware +
                                                           u8"，请检查 asr-mcu 文件夹，没有下载"));
    EXPECT_FALSE(fs::exists(tools.path() / "asr-mcu/Firmware_1.0.0_.bin"));
    if (GetParam() == Platform::kLinux) {
      EXPECT_NE(run.output.find(u8"烧写文件合成失败\n"), std::string::npos) << run.output;
    }
  }
  {
    VoiceFolder tools(GetParam(), "tools", {true, true, /*download_program=*/false});
    tools.folder().Write("asr-mcu/main.c", e2e::kVoice.hello);
    PseudoPort port(tools.PortLink(3));
    const Outcome run = tools.Run("");
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(e2e::Steps(tools.Records()),
              (std::vector<std::string>{"compile", "link", "convert", "merge"}));
    EXPECT_EQ(
        tools.Boxes(),
        e2e::BoxLine("voiceprog", u8"无法启动下载程序 asr-download.exe，请检查 LumoBlock 文件夹"));
    if (GetParam() == Platform::kLinux) {
      EXPECT_NE(run.output.find(u8"烧写文件中请等待！\n"), std::string::npos) << run.output;
      EXPECT_NE(run.output.find(u8"下载程序没有启动\n"), std::string::npos) << run.output;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Platforms, Voiceprog, ::testing::ValuesIn(e2e::kPlatforms),
                         [](const auto& info) { return e2e::Name(info.param); });

}  // namespace

namespace {

// Debian's RISC-V GCC through the shims of boards/, against our voice-module SDK tree, with
// the tree's own batch file; the download program is a recorder.
class RealRiscv : public ::testing::Test {
 protected:
  RealRiscv()
      : tools_(Platform::kLinux, "tools", {/*toolchain=*/false, /*batch_file=*/false, true}) {
    const fs::path boards = e2e::BuildFolder(Platform::kLinux).parent_path() / "boards";
    for (const char* tree : {"asr-mcu", "lumo-asr"})
      fs::copy(boards / tree, tools_.path() / tree,
               fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  VoiceFolder tools_;
};

uint32_t Word(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

TEST_F(RealRiscv, BuildsTheImageWithTheGlyphsAndMergesIt) {
  tools_.folder().Write("asr-mcu/main.c", e2e::kVoice.hello);
  PseudoPort port(tools_.PortLink(3));
  const Outcome run = tools_.Run("");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(tools_.Boxes(), "") << run.output;
  const std::vector<Record> records = tools_.Records();
  ASSERT_EQ(e2e::Steps(records), std::vector<std::string>{"download"}) << run.output;

  const std::string image = tools_.folder().Read("asr-mcu/user_code/user.bin");
  ASSERT_GT(image.size(), 64u);
  // The 16-pixel record of 你 that the preparation put into the program is in the image.
  const std::string record =
      e2e::GlyphArray(tools_.folder().Read("asr-mcu/main.c"), e2e::kHelloArray);
  ASSERT_EQ(record.size(), 64u);
  EXPECT_NE(image.find(record), std::string::npos);

  // The batch file put the image behind its header before the download program started.
  const std::string firmware = tools_.folder().Read("asr-mcu/Firmware_1.0.0_.bin");
  ASSERT_EQ(firmware.size(), 32 + image.size());
  EXPECT_EQ(firmware.substr(0, 4), "LVFW");
  EXPECT_EQ(Word(firmware, 12), image.size());
  EXPECT_EQ(firmware.substr(32), image);
  EXPECT_EQ(records[0].extra, "firmware=" + std::to_string(firmware.size()) + " port=free");
}

TEST_F(RealRiscv, CompilerMessagesReachThePupil) {
  tools_.folder().Write("asr-mcu/main.c", e2e::kVoiceSyntaxError);
  PseudoPort port(tools_.PortLink(3));
  const Outcome run = tools_.Run("");
  EXPECT_EQ(run.status, 0);
  const std::string boxes = tools_.Boxes();
  EXPECT_EQ(boxes.rfind("voiceprog\t", 0), 0u) << boxes;
  EXPECT_NE(boxes.find("main.c"), std::string::npos) << boxes;
  EXPECT_NE(boxes.find("error"), std::string::npos) << boxes;
  EXPECT_NE(run.output.find(u8"编译失败！显示失败语句"), std::string::npos) << run.output;
  EXPECT_EQ(e2e::Steps(tools_.Records()), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(tools_.path() / "asr-mcu/user_code/user.bin"));
}

}  // namespace
