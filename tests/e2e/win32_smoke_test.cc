// The 32-bit Windows programs of dist/windows-x86 under Wine, through the same fixtures as the
// x86-64 ones: each tool once to success and once to a failure, and their package, which must
// hold what the x86-64 package holds with only the programs changed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "fixtures.h"

namespace fs = std::filesystem;

namespace {

using e2e::ConsoleFolder;
using e2e::Outcome;
using e2e::Platform;

// Both Windows builds share this platform value. Which of the two a fixture gets depends on
// LUMO_WINDOWS_X86, set in SetUp.
const Platform kWindows = Platform::kWindows;
const std::string kCh32Program = e2e::kCh32.hello;
const std::string kCh57Program = e2e::kCh57.hello;

// The tools' output with carriage returns removed, so expected texts can end their lines with a
// bare \n.
std::string Plain(const Outcome& outcome) { return e2e::WithoutCarriageReturns(outcome.output); }

// The machine field of a PE file's header: 0x14C for 32-bit x86, 0x8664 for x86-64.
unsigned Machine(const std::string& pe) {
  // The size check keeps the four offset bytes at 0x3C to 0x3F inside the file. A result of 0
  // means no PE file and matches neither machine value.
  if (pe.size() < 0x40 || pe.compare(0, 2, "MZ") != 0) return 0;
  // Reads past the end give 0, so a file cut off inside its header yields a wrong machine value
  // instead of an invalid access. The result is unsigned, which keeps the shift by 24 below well
  // defined.
  const auto byte = [&](size_t at) {
    return at < pe.size() ? static_cast<unsigned char>(pe[at]) : 0u;
  };
  const size_t header = byte(0x3C) | byte(0x3D) << 8 | byte(0x3E) << 16 | byte(0x3F) << 24;
  // The explicit length 4 is needed because the signature holds two zero bytes; without it the
  // string would end after "PE".
  if (pe.compare(header, 4, std::string("PE\0\0", 4)) != 0) return 0;
  // Little-endian: the bytes 4C 01 give 0x4C | 0x01 << 8 = 0x14C.
  return byte(header + 4) | byte(header + 5) << 8;
}

// Every fixture made while a test of this file runs copies dist/windows-x86.
class WindowsX86 : public ::testing::Test {
 protected:
  void SetUp() override {
    // This must come before any DistFolder call or fixture. The last argument replaces a value
    // already in the environment.
    ASSERT_EQ(setenv("LUMO_WINDOWS_X86", "1", 1), 0);
    // Shows that the variable took effect; otherwise the tests could pass on the x86-64 programs.
    // A failed assertion here keeps the test body from running.
    ASSERT_EQ(e2e::DistFolder(kWindows).filename(), "windows-x86");
    for (const char* program : {"stcprog.exe", "voiceprog.exe", "ch32hex.exe", "ch32drive.exe",
                                "ch57build.exe", "lumoprep.exe"})
      ASSERT_EQ(Machine(e2e::ReadBytes(e2e::DistFolder(kWindows) / program)), 0x14Cu)
          << program << " is not a 32-bit x86 program";
  }
  // The environment belongs to the whole process, so a variable left set would reach later tests
  // too. This also runs when SetUp failed.
  void TearDown() override { unsetenv("LUMO_WINDOWS_X86"); }
};

TEST_F(WindowsX86, LumoprepPreparesAndRefusesBadArguments) {
  const e2e::ToolFolder folder(kWindows);
  folder.Write("ch32v103/main.cpp", kCh32Program);
  // The program gets a Windows path with a backslash, while the fixture names the same file with a
  // slash. lumoprep rewrites the file in place, so the result is read back from there.
  const Outcome prepared = folder.RunProgram("lumoprep", {"ch32v103", "ch32v103\\main.cpp"});
  EXPECT_EQ(prepared.status, 0) << prepared.output;
  const std::string program = folder.Read("ch32v103/main.cpp");
  EXPECT_EQ(e2e::GlyphArray(program, "hz16_C4E3BAC3").size(), 64u) << program;

  const Outcome bad = folder.RunProgram("lumoprep", {"avr", "main.c"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.output.find("usage: lumoprep stc8|voice|ch32v103|ch57x FILE"), std::string::npos);
}

TEST_F(WindowsX86, ConsoleToolsBuildAndReportAFailedStep) {
  // The exit status alone does not tell success from failure: ch32hex gives 1 in both of its
  // cases, and ch32drive gives 0 after a failed link. The steps, console text and boxes make the
  // difference.
  const struct {
    const char* tool;
    const char* source;
    const std::string& program;
    std::string plan;
    int status;
    std::vector<std::string> steps;
    std::string console;  // UTF-8
    std::string boxes;
  } cases[] = {
      {"ch32hex",
       "ch32v103/main.cpp",
       kCh32Program,
       "",
       1,
       {"compile", "link", "convert"},
       "",
       u8"提示\t编译成功 生成main.hex在桌面\n"},
      // The report, its line end, then the second read of the capture: an empty line.
      {"ch32hex",
       "ch32v103/main.cpp",
       kCh32Program,
       "link=fail",
       1,
       {"compile", "link"},
       std::string(e2e::kLinkLead) +
           "\nriscv-none-embed-g++: error: planned failure of the link step\n\n",
       ""},
      {"ch57build",
       "ch57x/main.c",
       kCh57Program,
       "compile=fail",
       1,
       {"compile", "link"},
       std::string(e2e::kCompileLead) +
           "\nriscv-none-embed-g++: error: planned failure of the compile step\n\n",
       ""},
      // No removable drive either, but after a failed build nothing is said about it.
      {"ch32drive",
       "ch32v103/main.cpp",
       kCh32Program,
       "link=fail",
       0,
       {"compile", "link"},
       std::string(e2e::kLinkLead) +
           "\nriscv-none-embed-g++: error: planned failure of the link step\n\n",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.plan);
    // A new folder for each case, so the records and boxes checked below come from this run alone.
    ConsoleFolder tools(kWindows);
    tools.folder().Write(c.source, c.program);
    const Outcome run = tools.RunTool(c.tool, c.plan);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(Plain(run), e2e::ConsoleBytes(kWindows, c.console));
    // The steps show where a build stops: in the ch57build case the link still runs after the
    // failed compile, but convert does not.
    EXPECT_EQ(e2e::Steps(tools.Records()), c.steps);
    EXPECT_EQ(tools.Boxes(), c.boxes);
    // Cases that stop before convert have no such file; fs::remove then just returns false.
    fs::remove(tools.Desktop() / "main.hex");
  }
}

TEST_F(WindowsX86, Ch57BuildHandsTheImageToTheIsp) {
  ConsoleFolder tools(kWindows);
  tools.folder().Write("ch57x/main.c", kCh57Program);
  const Outcome run = tools.RunTool("ch57build", "convert=ok:1000");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Plain(run),
            e2e::ConsoleBytes(
                kWindows, u8"编译成功，生成downoad.bin在LumoBlock的ch57x中.请按开发板上下载键\n"));
  std::vector<e2e::Record> records;
  // The isp record may appear only after ch57build has ended, so the records are polled for up to
  // 400 x 50 ms = 20 s. If the fourth never comes, the comparison below fails and shows the steps
  // that did run.
  for (int i = 0; i < 400 && records.size() < 4; ++i) {
    records = tools.Records();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(e2e::Steps(records), (std::vector<std::string>{"compile", "link", "convert", "isp"}));
}

TEST_F(WindowsX86, Ch32DriveCopiesTheImageToTheRemovableDrive) {
  ConsoleFolder tools(kWindows);
  tools.folder().Write("ch32v103/main.cpp", kCh32Program);
  const fs::path drive = tools.folder().scratch() / "drive";
  e2e::RemovableDrives drives(kWindows);
  drives.Use(tools, {drive});
  const Outcome run = tools.RunTool("ch32drive", "convert=ok:5000");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Plain(run), e2e::ConsoleBytes(kWindows, u8"5000字节复制成功\n"));
  // file_size throws for a missing file, so a missing copy counts as 0 bytes and fails the
  // comparison. The 5000 comes from the plan and is also the number in the console message.
  EXPECT_EQ(fs::exists(drive / "download.bin") ? fs::file_size(drive / "download.bin") : 0u, 5000u);
  drives.Use(tools, {});
}

TEST_F(WindowsX86, WindowToolsBuildAndShowAFailedStep) {
  const std::string stc_program = e2e::kStc8.hello;
  {
    // No pseudo port is made here, so the build succeeds and the run ends with the message about
    // COM3, still with status 0.
    e2e::StcFolder tools(kWindows);
    tools.folder().Write("lumo/main.c", stc_program);
    const Outcome run = tools.Run("convert=ok:65536");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(e2e::Steps(tools.Records()), (std::vector<std::string>{"compile", "convert"}));
    EXPECT_EQ(tools.Boxes(), u8"stcprog\tCOM3 没有发现，或被其它设备占用" +
                                 std::string(e2e::kNoCom3Note) + tools.PortHelp() + "\n");
  }
  {
    e2e::StcFolder tools(kWindows);
    tools.folder().Write("lumo/main.c", stc_program);
    tools.Run("compile=fail");
    EXPECT_EQ(e2e::Steps(tools.Records()), (std::vector<std::string>{"compile"}));
    // A line break inside a box's text is logged as a backslash and an n; the real newline ends
    // the entry.
    EXPECT_EQ(tools.Boxes(), "stcprog\t" + std::string(e2e::kCompileLead) +
                                 "\\nsdcc.exe: error: planned failure of the compile step\\n\n");
    EXPECT_FALSE(fs::exists(tools.path() / "lumo/main.bin"));
  }
  const std::string voice_program = e2e::kVoice.hello;
  {
    e2e::VoiceFolder tools(kWindows);
    tools.folder().Write("asr-mcu/main.c", voice_program);
    // The port has to exist before the tool starts and stays until the block ends, which lets the
    // run go on to the download step.
    e2e::PseudoPort port(tools.PortLink(3));
    const Outcome run = tools.Run("");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(tools.Boxes(), "");
    EXPECT_EQ(e2e::Steps(tools.Records()),
              (std::vector<std::string>{"compile", "link", "convert", "merge", "download"}));
  }
  {
    e2e::VoiceFolder tools(kWindows);
    tools.folder().Write("asr-mcu/main.c", voice_program);
    e2e::PseudoPort port(tools.PortLink(3));
    tools.Run("link=fail");
    EXPECT_EQ(e2e::Steps(tools.Records()), (std::vector<std::string>{"compile", "link"}));
    EXPECT_EQ(tools.Boxes(),
              "voiceprog\t" + std::string(e2e::kLinkLead) +
                  "\\nriscv-none-embed-g++: error: planned failure of the link step\\n\n");
  }
}

// The 32-bit package holds the entries of the x86-64 one, in the same order, with the same
// bytes apart from the programs, which are those of dist/windows-x86.
TEST_F(WindowsX86, PackageHoldsTheSameFilesWithThe32BitPrograms) {
  const fs::path dist = e2e::DistFolder(kWindows).parent_path();
  // Index 0 is the x86-64 package and index 1 the 32-bit one, here and in the listings.
  const fs::path zips[] = {dist / "lumoblock-tools-windows-x86_64.zip",
                           dist / "lumoblock-tools-windows-x86.zip"};
  std::string listings[2];
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(fs::is_regular_file(zips[i])) << zips[i] << " is made by scripts/build";
    // Lists one entry name per line in archive order, so comparing the listings checks both names
    // and order.
    const Outcome list = e2e::Run({"unzip", "-Z1", zips[i].string()}, dist);
    ASSERT_EQ(list.status, 0) << list.output;
    listings[i] = list.output;
  }
  EXPECT_EQ(listings[1], listings[0]);
  for (const char* entry :
       {"lumoblock-tools/README.txt", "lumoblock-tools/LICENSE.txt", "lumoblock-tools/HZK32",
        "lumoblock-tools/licenses/Noto-Sans-CJK-SC.txt"}) {
    SCOPED_TRACE(entry);
    const Outcome a = e2e::Run({"unzip", "-p", zips[0].string(), entry}, dist);
    const Outcome b = e2e::Run({"unzip", "-p", zips[1].string(), entry}, dist);
    // Two empty outputs would compare equal, so one side must be shown to hold something.
    EXPECT_FALSE(a.output.empty());
    // A plain comparison inside EXPECT_TRUE keeps a failure from printing whole files.
    EXPECT_TRUE(a.output == b.output);
  }
  for (const char* program : {"stcprog.exe", "ch32drive.exe", "lumoprep.exe"}) {
    SCOPED_TRACE(program);
    const Outcome unpacked = e2e::Run(
        {"unzip", "-p", zips[1].string(), std::string("lumoblock-tools/") + program}, dist);
    EXPECT_EQ(Machine(unpacked.output), 0x14Cu);
    // The machine check alone would accept an outdated 32-bit program; this ties the packaged one
    // to the current file in dist/windows-x86.
    EXPECT_TRUE(unpacked.output == e2e::ReadBytes(e2e::DistFolder(kWindows) / program));
  }
}

}  // namespace
