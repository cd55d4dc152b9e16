// stcprog up to the download: start-up, the port from the arguments, the SDCC steps with
// recorder stand-ins, on Linux and for the Windows program under Wine (with a headless
// display), and the real SDCC build on Linux.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures.h"

namespace fs = std::filesystem;

namespace {

using e2e::Outcome;
using e2e::Platform;
using e2e::Record;
using e2e::StcFolder;

std::string Box(const std::string& text) { return e2e::BoxLine("stcprog", text); }

class Stcprog : public ::testing::TestWithParam<Platform> {};

TEST_P(Stcprog, BuildsThenLooksForThePort) {
  StcFolder tools(GetParam());
  tools.folder().Write("lumo/main.c", e2e::kStc8.hello);
  const Outcome run = tools.Run("convert=ok:65536");
  EXPECT_EQ(run.status, 0);
  const std::vector<Record> records = tools.Records();
  ASSERT_EQ(e2e::Steps(records), (std::vector<std::string>{"compile", "convert"}));
  EXPECT_EQ(records[0].command, tools.Expected(e2e::ToolLine("stcprog", "compile")));
  EXPECT_EQ(records[1].command, tools.Expected(e2e::ToolLine("stcprog", "convert")));
  for (const Record& r : records) EXPECT_EQ(r.folder + tools.ToolView().back(), tools.ToolView());
  EXPECT_EQ(tools.Boxes(), Box(u8"COM3 没有发现，或被其它设备占用" + std::string(e2e::kNoCom3Note) +
                               tools.PortHelp()));
  // The program was prepared for the board: GBK, the array inserted.
  const std::string prepared = tools.folder().Read("lumo/main.c");
  EXPECT_EQ(prepared.rfind("#define _STC8\n", 0), 0u);
  EXPECT_NE(prepared.find("show_font16(2,hz16_C4E3BAC3)"), std::string::npos);
  if (GetParam() == Platform::kLinux) {
    // The terminal view: one line per change when the output is not a terminal.
    EXPECT_NE(run.output.find(u8"编译中...\nhex文件生成成功！\nBIN文件生成成功！\n"),
              std::string::npos)
        << run.output;
  }
}

// A plain compile error and a missing compiler are cases of the release table
// (release_window_test.cc).
TEST_P(Stcprog, FailedStepsShowTheCaptureAndStop) {
  const struct {
    const char* plan;
    std::vector<std::string> steps;
    std::string box;
  } cases[] = {
      // SDCC writes its HEX file even when its link fails: the exit status decides.
      {"compile=fail-leave",
       {"compile"},
       std::string(e2e::kCompileLead) +
           "\\nsdcc.exe: error: planned failure of the compile step\\n"},
      {"compile=warn,convert=fail",
       {"compile", "convert"},
       "sdcc.exe: warning: planned warning of the compile step\\n"
       "makebin.exe: error: planned failure of the convert step\\n"},
      {"compile=silent", {"compile"}, u8"程序 sdcc.exe 出错退出（退出码 1），没有输出信息。"},
      // A silent failure after warnings is named after them.
      {"compile=warn,convert=silent",
       {"compile", "convert"},
       u8"sdcc.exe: warning: planned warning of the compile step\\n"
       u8"程序 makebin.exe 出错退出（退出码 1），没有输出信息。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plan);
    StcFolder tools(GetParam());
    tools.folder().Write("lumo/main.c", e2e::kStc8.hello);
    const Outcome run = tools.Run(c.plan);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(e2e::Steps(tools.Records()), c.steps);
    EXPECT_EQ(tools.Boxes(), Box(e2e::RecorderText(GetParam(), c.box)));
    EXPECT_FALSE(fs::exists(tools.path() / "lumo/main.bin"));
  }
}

// The outputs of the previous run go before anything else, also when the user program is
// missing.
TEST_P(Stcprog, PreviousOutputsGoFirst) {
  StcFolder tools(GetParam());
  tools.folder().Write("lumo/main.bin", "old image");
  tools.folder().Write("lumo/out/main.ihx", "old hex");
  const Outcome run = tools.Run("compile=nooutput");
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(fs::exists(tools.path() / "lumo/main.bin"));
  EXPECT_FALSE(fs::exists(tools.path() / "lumo/out/main.ihx"));
  const std::string hex =
      e2e::PlatformPath(GetParam(), tools.path()) +
      (GetParam() == Platform::kWindows ? "\\lumo\\out\\main.ihx" : "/lumo/out/main.ihx");
  EXPECT_EQ(tools.Boxes(), Box(u8"程序 sdcc.exe 没有生成文件 " + hex + u8"。"));
}

// The port comes from the arguments: an M in the program's own path does not count, and
// every digit after the M of COM does.
TEST_P(Stcprog, PortFromTheArguments) {
  const struct {
    const char* folder;
    std::vector<std::string> args;
    const char* port;
  } cases[] = {
      {"My Tools", {"COM7"}, "7"}, {"MMM", {"COM12"}, "12"}, {"tools", {"COM123"}, "123"},
      {"tools", {"COM"}, "0"},     {"tools", {}, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    StcFolder tools(GetParam(), c.folder);
    tools.folder().Write("lumo/main.c", e2e::kStc8.hello);
    tools.Run("", c.args);
    EXPECT_EQ(tools.Boxes(),
              Box(std::string("COM") + c.port + u8" 没有发现，或被其它设备占用" +
                  u8"\\n（这台电脑现在没有 COM" + c.port + u8"）" + tools.PortHelp()));
  }
}

// The port message comes first, byte for byte, then the ports this PC has. Linux: the ports/
// links that lead to a device, with their targets, then the USB serial devices that no link
// names, from a /dev stand-in with a by-id folder; the one USB adapter is named as the board's
// likely port. Wine lists only the ports of its SERIALCOMM key, without names: the dosdevices
// link that makes COM5 here is not among them.
TEST_P(Stcprog, ThePortMessageListsThePcsPorts) {
  StcFolder tools(GetParam());
  tools.folder().Write("lumo/main.c", e2e::kStc8.hello);
  e2e::PseudoPort port5(tools.PortLink(5));
  const std::string missing = u8"COM3 没有发现，或被其它设备占用" + std::string(e2e::kNoCom3Note);
  if (GetParam() == Platform::kWindows) {
    tools.Run("convert=ok:100");
    EXPECT_EQ(tools.Boxes(), Box(missing + tools.PortHelp()));
    EXPECT_EQ(tools.Boxes().find("COM5"), std::string::npos) << tools.Boxes();
    return;
  }
  const fs::path dev = tools.DevFolder();
  e2e::WriteBytes(dev / "ttyUSB0", "");
  e2e::WriteBytes(dev / "ttyUSB1", "");
  fs::create_directories(dev / "serial/by-id");
  fs::create_symlink("../../ttyUSB0", dev / "serial/by-id/usb-1a86_USB_Serial-if00-port0");
  fs::create_symlink(dev / "ttyUSB1", tools.PortLink(4));
  const std::string com4 = u8"\\nCOM4  " + (dev / "ttyUSB1").string();
  const std::string com5 = u8"\\nCOM5  " + fs::read_symlink(tools.path() / "ports/COM5").string();
  tools.Run("convert=ok:100");
  EXPECT_EQ(tools.Boxes(), Box(missing + u8"\\n这台电脑的串口：" + com4 + com5 +
                               u8"\\n/dev/ttyUSB0  usb-1a86_USB_Serial-if00-port0"));
  // The adapter unplugged: the one left behind COM4 is named.
  fs::remove(dev / "serial/by-id/usb-1a86_USB_Serial-if00-port0");
  fs::remove(dev / "ttyUSB0");
  tools.ClearBoxes();
  tools.Run("convert=ok:100");
  EXPECT_EQ(tools.Boxes(), Box(missing + u8"\\n这台电脑的串口：" + com4 + com5 +
                               u8"\\n只有一个 USB 串口：COM4，板子可能在这个端口上"));
}

INSTANTIATE_TEST_SUITE_P(Platforms, Stcprog, ::testing::ValuesIn(e2e::kPlatforms),
                         [](const auto& info) { return e2e::Name(info.param); });

}  // namespace

namespace {

// Real SDCC and makebin (Debian's, through the shims of boards/) against our STC8 tree.
class RealSdcc : public ::testing::Test {
 protected:
  RealSdcc() : tools_(Platform::kLinux, "tools", /*sdcc=*/false) {
    const fs::path boards = e2e::BuildFolder(Platform::kLinux).parent_path() / "boards";
    fs::copy(boards / "lumo", tools_.path() / "lumo",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  StcFolder tools_;
};

TEST_F(RealSdcc, BuildsTheImageWithTheGlyphs) {
  tools_.folder().Write("lumo/main.c", e2e::kStc8.hello);
  const Outcome run = tools_.Run("");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find(u8"hex文件生成成功！\nBIN文件生成成功！\n"), std::string::npos)
      << run.output;
  EXPECT_EQ(tools_.Boxes(), Box(u8"COM3 没有发现，或被其它设备占用" +
                                std::string(e2e::kNoCom3Note) + tools_.PortHelp()));
  const std::string image = tools_.folder().Read("lumo/main.bin");
  ASSERT_EQ(image.size(), 65536u);
  // The 16-pixel record of 你 that the preparation put into the program is in the image.
  const std::string prepared = tools_.folder().Read("lumo/main.c");
  const std::string record = e2e::GlyphArray(prepared, e2e::kHelloArray);
  ASSERT_EQ(record.size(), 64u);
  EXPECT_NE(image.find(record), std::string::npos);
  EXPECT_EQ(image.back(), '\xFF');  // the rest of the 64 KiB is erased flash
}

// SDCC's complaint reaches the pupil; a link that fails on an undefined function leaves a
// HEX file behind, which must not pass for a build.
TEST_F(RealSdcc, CompilerMessagesAndAFailedLink) {
  const struct {
    const char* label;
    const char* program;
    const char* expect;
  } cases[] = {
      {"syntax error", e2e::kStcSyntaxError, "syntax error"},
      {"undefined function", e2e::kStcUndefinedFunction, "missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    tools_.ClearBoxes();
    tools_.folder().Write("lumo/main.c", c.program);
    const Outcome run = tools_.Run("");
    EXPECT_EQ(run.status, 0);
    const std::string boxes = tools_.Boxes();
    EXPECT_EQ(boxes.rfind("stcprog\t", 0), 0u) << boxes;
    EXPECT_NE(boxes.find(c.expect), std::string::npos) << boxes;
    EXPECT_EQ(boxes.find(u8"没有发现"), std::string::npos) << boxes;  // no download attempt
    EXPECT_FALSE(fs::exists(tools_.path() / "lumo/main.bin"));
  }
}

}  // namespace
