// The console build tools end to end, with recorder stand-ins for the toolchain and the ISP
// program: exact command lines, steps, deletions, texts and exit statuses, on Linux and for
// the Windows programs under Wine.
#include <gtest/gtest.h>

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
using e2e::Record;

std::string Plain(const Outcome& outcome) { return e2e::WithoutCarriageReturns(outcome.output); }

void Touch(const fs::path& file, const std::string& bytes = "old") {
  fs::create_directories(file.parent_path());
  std::FILE* f = std::fopen(file.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

const std::string kCh32Program = e2e::kCh32.hello;
const std::string kCh57Program = e2e::kCh57.hello;

// The feature words decide the link line: present after the first character, in these
// letters only.
struct Ch32Case {
  const char* label;
  std::string program;
  bool serial, rtos;
};
const Ch32Case kCh32Cases[] = {
    {"plain", kCh32Program, false, false},
    {"serial", kCh32Program + "HardwareSerial Serial1;\n", true, false},
    {"rtos in a comment", kCh32Program + "// FreeRTOS tasks\n", false, true},
    {"both", "// HardwareSerial, FreeRTOS\n" + kCh32Program, true, true},
    {"other letters", kCh32Program + "// freertos Hardwareserial\n", false, false},
    {"word at the very start", "FreeRTOS_first();\n" + kCh32Program, false, false},
};

class ConsoleTools : public ::testing::TestWithParam<Platform> {};

TEST_P(ConsoleTools, Ch32HexLinesFilesAndNotice) {
  for (const Ch32Case& c : kCh32Cases) {
    SCOPED_TRACE(c.label);
    ConsoleFolder tools(GetParam());
    tools.folder().Write("ch32v103/main.cpp", c.program);
    Touch(tools.path() / "firmware.map");
    const Outcome run = tools.RunTool("ch32hex");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Plain(run), "");  // nothing on the console; the notice says it
    const std::vector<Record> records = tools.Records();
    ASSERT_EQ(e2e::Steps(records), (std::vector<std::string>{"compile", "link", "convert"}));
    EXPECT_EQ(records[0].command, tools.Expected(e2e::ToolLine("ch32hex", "compile")));
    EXPECT_EQ(records[1].command,
              tools.Expected(e2e::ToolLine("ch32hex", e2e::Ch32LinkEntry(c.serial, c.rtos))));
    EXPECT_EQ(records[2].command, tools.Expected(e2e::ToolLine("ch32hex", "convert")));
    for (const Record& r : records) EXPECT_EQ(r.folder + tools.ToolView().back(), tools.ToolView());
    EXPECT_TRUE(fs::exists(tools.Desktop() / "main.hex"));
    for (const char* gone : {"ch32v103/out/main.o", "firmware.map", "user.elf"})
      EXPECT_FALSE(fs::exists(tools.path() / gone)) << gone;
    EXPECT_EQ(tools.Boxes(), u8"提示\t编译成功 生成main.hex在桌面\n");
    fs::remove(tools.Desktop() / "main.hex");
  }
}

TEST_P(ConsoleTools, Ch32DriveLinesAndImage) {
  for (const Ch32Case& c : kCh32Cases) {
    SCOPED_TRACE(c.label);
    ConsoleFolder tools(GetParam());
    tools.folder().Write("ch32v103/main.cpp", c.program);
    const Outcome run = tools.RunTool("ch32drive");
    EXPECT_EQ(run.status, 0);
    const std::vector<Record> records = tools.Records();
    ASSERT_EQ(e2e::Steps(records), (std::vector<std::string>{"compile", "link", "convert"}));
    EXPECT_EQ(records[0].command, tools.Expected(e2e::ToolLine("ch32drive", "compile")));
    EXPECT_EQ(records[1].command,
              tools.Expected(e2e::ToolLine("ch32drive", e2e::Ch32LinkEntry(c.serial, c.rtos))));
    EXPECT_EQ(records[2].command, tools.Expected(e2e::ToolLine("ch32drive", "convert")));
  }
}

// The plain and the BLE program are cases of the release table (release_console_test.cc),
// with their lines, success line and ISP start; here the words that must not count.
// Without a desktop folder (a Linux account that has none) ch32hex says which folder it could
// not write main.hex into, and builds nothing, instead of passing on the converter's complaint
// about a file it cannot open.
TEST(ConsoleToolsLinux, Ch32HexWithoutADesktopNamesTheFolder) {
  ConsoleFolder tools(Platform::kLinux);
  tools.folder().Write("ch32v103/main.cpp", e2e::kCh32.hello);
  const fs::path home = tools.folder().scratch() / "bare-home";
  fs::create_directories(home);
  const Outcome run = tools.RunTool(
      "ch32hex", "", {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Plain(run),
            u8"找不到桌面文件夹 " + (home / "Desktop").string() + u8"，无法生成 main.hex\n");
  EXPECT_EQ(e2e::Steps(tools.Records()), std::vector<std::string>{});
  EXPECT_EQ(tools.Boxes(), "");
}

// An ISP program that cannot be started is named after the success line, which stays as it
// is (the host may read it), and the exit status with it: the pupil must not wait at the
// board's download key for a program that is not there.
TEST_P(ConsoleTools, Ch57BuildNamesAnIspProgramThatCannotStart) {
  ConsoleFolder tools(GetParam());
  tools.folder().Write("ch57x/main.c", kCh57Program);
  std::error_code ignored;
  fs::remove(tools.path() / "ch57x/ch573_isp", ignored);
  fs::remove(tools.path() / "ch57x/ch573_isp.exe", ignored);
  const Outcome run = tools.RunTool("ch57build", "convert=ok:1000");
  EXPECT_EQ(run.status, 1);
  const std::string isp =
      GetParam() == Platform::kWindows ? "ch57x\\ch573_isp.exe" : "ch57x/ch573_isp.exe";
  EXPECT_EQ(Plain(run),
            e2e::ConsoleBytes(
                GetParam(), u8"编译成功，生成downoad.bin在LumoBlock的ch57x中.请按开发板上下载键\n" +
                                std::string(u8"无法启动 ") + isp +
                                u8"，请检查 LumoBlock 的 ch57x 文件夹\n"));
  EXPECT_EQ(e2e::Steps(tools.Records()), (std::vector<std::string>{"compile", "link", "convert"}));
}

TEST_P(ConsoleTools, Ch57BuildLinesSuccessLineAndIsp) {
  const struct {
    const char* label;
    std::string program;
    bool ble;
  } cases[] = {
      {"other boards' words", kCh57Program + "// FreeRTOS HardwareSerial\n", false},
      {"word at the very start", "CH57X_BLEInit\n" + kCh57Program, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ConsoleFolder tools(GetParam());
    tools.folder().Write("ch57x/main.c", c.program);
    Touch(tools.path() / "firmware.map");
    const Outcome run = tools.RunTool("ch57build", "convert=ok:1000");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(
        Plain(run),
        e2e::ConsoleBytes(GetParam(),
                          u8"编译成功，生成downoad.bin在LumoBlock的ch57x中.请按开发板上下载键\n"));
    // The ISP program is not waited for: give it a moment to record (a Wine start on a busy
    // machine has been seen to take more than 5 s).
    std::vector<Record> records;
    for (int i = 0; i < 400; ++i) {
      records = tools.Records();
      if (records.size() >= 4) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(e2e::Steps(records), (std::vector<std::string>{"compile", "link", "convert", "isp"}));
    EXPECT_EQ(records[0].command, tools.Expected(e2e::ToolLine("ch57build", "compile")));
    EXPECT_EQ(records[1].command,
              tools.Expected(e2e::ToolLine("ch57build", c.ble ? "link+CH57X_BLEInit" : "link")));
    EXPECT_EQ(records[2].command, tools.Expected(e2e::ToolLine("ch57build", "convert")));
    EXPECT_EQ(records[3].extra, "1000");  // the ISP program finds the image from the tool folder
    EXPECT_EQ(records[3].folder + tools.ToolView().back(), tools.ToolView());
    EXPECT_EQ(fs::file_size(tools.path() / "ch57x/download.bin"), 1000u);
    for (const char* gone : {"ch57x/main.o", "firmware.map", "ch57x/user.elf"})
      EXPECT_FALSE(fs::exists(tools.path() / gone)) << gone;
  }
}

// Every failure reaches the pupil as text, never as a notice, and an output of an earlier
// run or of a failed step never passes for a built image. A compile error, a missing
// toolchain and a missing user program are cases of the release tables.
TEST_P(ConsoleTools, FailuresAreReportedAndNothingStalePasses) {
  const struct {
    const char* label;
    const char* plan;
    std::vector<std::string> steps;
    std::string report;  // the console text: the captured text and the tool's line end
  } cases[] = {
      {"warnings, then a link error",
       "compile=warn,link=fail",
       {"compile", "link"},
       std::string(e2e::kLinkLead) +
           "\nriscv-none-embed-g++: warning: planned warning of the compile step\n"
           "riscv-none-embed-g++: error: planned failure of the link step\n\n"},
      {"failed link leaving an image",
       "link=fail-leave",
       {"compile", "link"},
       std::string(e2e::kLinkLead) +
           "\nriscv-none-embed-g++: error: planned failure of the link step\n\n"},
      {"silent failure",
       "compile=silent",
       {"compile", "link"},
       u8"程序 riscv-none-embed-g++ 出错退出（退出码 1），没有输出信息。\n"},
      {"link without output",
       "link=nooutput",
       {"compile", "link"},
       u8"程序 riscv-none-embed-g++ 没有生成文件 user.elf。\n"},
      {"failed conversion leaving a file",
       "convert=fail-leave",
       {"compile", "link", "convert"},
       "riscv-none-embed-objcopy: error: planned failure of the convert step\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ConsoleFolder tools(GetParam());
    tools.folder().Write("ch32v103/main.cpp", kCh32Program);
    // Outputs of an earlier run.
    for (const char* old : {"ch32v103/out/main.o", "user.elf"}) Touch(tools.path() / old);
    Touch(tools.Desktop() / "main.hex");
    const std::string& report = c.report;
    const Outcome run = tools.RunTool("ch32hex", c.plan);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Plain(run), e2e::ConsoleBytes(GetParam(), report));
    EXPECT_EQ(e2e::Steps(tools.Records()), c.steps);
    EXPECT_EQ(tools.Boxes(), "");
    if (std::string(c.plan) != "convert=fail-leave") {
      EXPECT_FALSE(fs::exists(tools.Desktop() / "main.hex"));
    }
    fs::remove(tools.Desktop() / "main.hex");
  }
}

TEST_P(ConsoleTools, HungStepIsEndedAtItsLimit) {
  ConsoleFolder tools(GetParam());
  tools.folder().Write("ch32v103/main.cpp", kCh32Program);
  const auto start = std::chrono::steady_clock::now();
  const Outcome run = tools.RunTool("ch32hex", "link=hang");
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(run.status, 1);
  EXPECT_GE(took, std::chrono::seconds(10));
  EXPECT_LT(took, std::chrono::seconds(20));
  EXPECT_EQ(
      Plain(run),
      e2e::ConsoleBytes(GetParam(), u8"程序 riscv-none-embed-g++ 运行超过 10 秒，已被停止。\n"));
  EXPECT_FALSE(fs::exists(tools.path() / "user.elf"));  // the hung linker never wrote it
}

// Folders with blanks: every argument that holds one is quoted, the program path included.
TEST_P(ConsoleTools, ToolFolderWithBlanks) {
  ConsoleFolder tools(GetParam(), "Program Files/Lumo Block");
  tools.folder().Write("ch57x/main.c", kCh57Program + "// CH57X_BLEInit\n");
  const Outcome run = tools.RunTool("ch57build");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(
      Plain(run),
      e2e::ConsoleBytes(GetParam(),
                        u8"编译成功，生成downoad.bin在LumoBlock的ch57x中.请按开发板上下载键\n"));
  const std::vector<Record> records = tools.Records();
  ASSERT_GE(records.size(), 3u);
  const std::string t = tools.ToolView();
  if (GetParam() == Platform::kWindows) {
    const std::string program = "\"" + t + R"(\lumo-asr\RISCV-GCC\bin\riscv-none-embed-g++" )";
    EXPECT_EQ(records[0].command.substr(0, program.size()), program);
    EXPECT_NE(records[0].command.find(" \"-I" + t + R"(\ch57x\temp\\" "-I)" + t), std::string::npos)
        << records[0].command;
    EXPECT_NE(records[1].command.find(" \"" + t + R"(\ch57x\temp\core.a" -lISP573 -lCH57xBLE  )"),
              std::string::npos)
        << records[1].command;
  } else {
    // Linux: the arguments arrive whole.
    EXPECT_NE(records[0].command.find("\x1f-I" + t + "/ch57x/temp/\x1f-I" + t + "/ch57x/inc\x1f"),
              std::string::npos)
        << records[0].command;
  }
}

// Linux: without the log the notice is its text on the console; a desktop with a blank in
// its path reaches the converter as one argument.
TEST(ConsoleLinux, NoticeOnTheConsoleAndADesktopWithBlanks) {
  ConsoleFolder tools(Platform::kLinux);
  tools.folder().Write("ch32v103/main.cpp", kCh32Program);
  const fs::path home = tools.folder().scratch() / "First Last";
  fs::create_directories(home / "Desktop");
  const Outcome run = tools.RunTool("ch32hex", "", {"LUMO_MSGBOX_LOG=", "HOME=" + home.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, u8"编译成功 生成main.hex在桌面\n");
  EXPECT_TRUE(fs::exists(home / "Desktop/main.hex"));
  const std::vector<Record> records = tools.Records();
  ASSERT_EQ(records.size(), 3u);
  const std::string& convert = records[2].command;
  EXPECT_EQ(convert.substr(convert.rfind('\x1f') + 1), (home / "Desktop/main.hex").string());
}

INSTANTIATE_TEST_SUITE_P(Platforms, ConsoleTools, ::testing::ValuesIn(e2e::kPlatforms),
                         [](const auto& info) { return e2e::Name(info.param); });

// A tool folder and a desktop whose names the system's code page lacks (Korean on a Chinese
// system, Chinese on an English one): the tools give the compilers, which take their paths in
// that code page, the folders' short (8.3) forms, and the build goes on as from any folder.
// Wine makes short names for every name; a volume without them is tested with a fake of the
// call (platform/drives_win32_test.cc). The desktop is the one the shell's registry names.
class FoldersOutsideTheCodePage : public ::testing::TestWithParam<Platform> {};

TEST_P(FoldersOutsideTheCodePage, GoByTheirShortNames) {
  const struct {
    e2e::CodePage code_page;
    const char* name;
  } cases[] = {{e2e::CodePage::k936, u8"김민수"}, {e2e::CodePage::k1252, u8"小明"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(e2e::Name(c.code_page));
    ConsoleFolder tools(Platform::kWindows, c.name);
    tools.SetCodePage(c.code_page);
    tools.folder().Write("ch32v103/main.cpp", kCh32Program);
    const fs::path desktop = tools.folder().scratch() / c.name / "Desktop";
    fs::create_directories(desktop);
    const std::string key =
        "'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders'";
    const Outcome run = tools.RunScript(
        "wine reg add " + key + " /v Desktop /t REG_EXPAND_SZ /d '" +
        e2e::PlatformPath(Platform::kWindows, desktop) +
        "' /f >/dev/null 2>&1; wine ./ch32hex.exe </dev/null; echo \"status $?\"; wine reg add " +
        key + " /v Desktop /t REG_EXPAND_SZ /d '%USERPROFILE%\\Desktop' /f >/dev/null 2>&1");
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_NE(run.output.find("status 1"), std::string::npos) << run.output;
    const std::vector<Record> records = tools.Records();
    ASSERT_EQ(e2e::Steps(records), (std::vector<std::string>{"compile", "link", "convert"}));
    // The folder by its short form ("~" in it), never with '?' for what the code page lacks.
    for (const Record& r : records) {
      EXPECT_EQ(r.command.find('?'), std::string::npos) << r.command;
      EXPECT_NE(r.command.find('~'), std::string::npos) << r.command;
    }
    EXPECT_TRUE(fs::exists(desktop / "main.hex"));
    EXPECT_EQ(tools.Boxes(), u8"提示\t编译成功 生成main.hex在桌面\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, FoldersOutsideTheCodePage, ::testing::Values(Platform::kWindows),
                         [](const auto& info) { return e2e::Name(info.param); });

}  // namespace
