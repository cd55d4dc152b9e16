// The console tools' title while they work: on Linux from a terminal window, each step's title
// through the terminal's title sequence, the old title pushed before the first and popped at
// the end, on every ending; under Wine in a console window of its own, whose title is the
// window's name on the display. Through the host's pipe no control reaches the output: the
// console tests compare the piped output byte for byte.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures.h"

namespace fs = std::filesystem;

namespace {

using e2e::ConsoleFolder;
using e2e::Outcome;
using e2e::Platform;

const std::string kPush = "\033[22;0t";
const std::string kPop = "\033[23;0t";
std::string Title(const std::string& utf8) { return "\033]0;" + utf8 + "\007"; }

// The terminal controls of the output in order (OSC up to BEL, CSI up to its final byte).
std::vector<std::string> Controls(const std::string& output) {
  std::vector<std::string> controls;
  for (size_t at = output.find('\033'); at != std::string::npos; at = output.find('\033', at)) {
    size_t end = at + 1;
    if (end < output.size() && output[end] == ']') {
      end = output.find('\007', end);
    } else {
      ++end;
      while (end < output.size() && !(output[end] >= 0x40 && output[end] <= 0x7E)) ++end;
    }
    end = std::min(end, output.size() - 1);
    controls.push_back(output.substr(at, end + 1 - at));
    at = end + 1;
  }
  return controls;
}

// The text of the output with the controls taken out and the terminal's CR LF made plain.
std::string Text(std::string output) {
  for (const std::string& control : Controls(output))
    output.erase(output.find(control), control.size());
  return e2e::WithoutCarriageReturns(output);
}

// Success, a failed step and a refusal before the build: the titles of the steps that began,
// then the old title back (after the copying for ch32drive, before the last text otherwise);
// the texts are those of a run through the pipe.
TEST(ConsoleTitleLinux, EachStepIsNamedAndTheOldTitleComesBack) {
  const struct {
    const char* label;
    const char* tool;
    const char* plan;
    bool desktop;
    std::vector<std::string> titles;  // after "<tool>: "
    std::string text;
  } cases[] = {
      {"ch32hex built", "ch32hex", "", true, {u8"编译中", u8"链接中", u8"生成 HEX 中"}, ""},
      {"ch32hex with a failed link",
       "ch32hex",
       "link=fail",
       true,
       {u8"编译中", u8"链接中"},
       std::string(e2e::kLinkLead) +
           "\nriscv-none-embed-g++: error: planned failure of the link step\n\n"},
      {"ch32hex refused before the build",
       "ch32hex",
       "",
       false,
       {},
       u8"找不到桌面文件夹 DESKTOP，无法生成 main.hex\n"},
      {"ch32drive built",
       "ch32drive",
       "",
       true,
       {u8"编译中", u8"链接中", u8"生成 BIN 中", u8"复制中"},
       u8"没有找到硬件\n"},
      {"ch57build built",
       "ch57build",
       "convert=ok:1000",
       true,
       {u8"编译中", u8"链接中", u8"生成 BIN 中"},
       u8"编译成功，生成downoad.bin在LumoBlock的ch57x中.请按开发板上下载键\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ConsoleFolder tools(Platform::kLinux);
    tools.folder().Write("ch32v103/main.cpp", e2e::kCh32.hello);
    tools.folder().Write("ch57x/main.c", e2e::kCh57.hello);
    const fs::path home = tools.folder().scratch() / "bare-home";
    e2e::Environment environment;
    if (!c.desktop) {
      fs::create_directories(home);
      environment = {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string()};
    }
    const Outcome run = tools.RunToolInTerminal(c.tool, c.plan, environment);
    ASSERT_FALSE(run.timed_out) << run.output;
    std::vector<std::string> expected;
    if (!c.titles.empty()) {
      expected.push_back(kPush);
      for (const std::string& title : c.titles) expected.push_back(Title(c.tool + (": " + title)));
      expected.push_back(kPop);
    }
    EXPECT_EQ(Controls(run.output), expected);
    std::string text = c.text;
    if (!c.desktop) text.replace(text.find("DESKTOP"), 7, (home / "Desktop").string());
    EXPECT_EQ(Text(run.output), text);
    // The old title is back before the tool's last words, except for the copy lines that
    // the copying itself writes.
    if (!c.titles.empty() && std::string(c.tool) != "ch32drive") {
      EXPECT_EQ(Text(run.output.substr(run.output.rfind(kPop))), text);
    }
  }
}

// Ctrl+C while the compiler hangs: its child is ended at once, no later step starts, the old
// title comes back, and the tool ends as Ctrl+C ends a program, with nothing left running.
TEST(ConsoleTitleLinux, CtrlCDuringAStepGivesTheTitleBackAndEndsTheTool) {
  ConsoleFolder tools(Platform::kLinux);
  tools.folder().Write("ch32v103/main.cpp", e2e::kCh32.hello);
  const auto start = std::chrono::steady_clock::now();
  const Outcome run = tools.RunToolInTerminal("ch32hex", "compile=hang", {}, "\x03",
                                              [&] { return !tools.Records().empty(); });
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(run.timed_out) << run.output;
  EXPECT_LT(took, std::chrono::seconds(8));  // the compile's limit is 15 s
  EXPECT_EQ(run.signal, SIGINT);
  EXPECT_EQ(Controls(run.output),
            (std::vector<std::string>{kPush, Title(u8"ch32hex: 编译中"), kPop}));
  EXPECT_EQ(Text(run.output), "^C");  // the terminal's echo; the tool shows nothing
  EXPECT_EQ(e2e::Steps(tools.Records()), std::vector<std::string>{"compile"});
  // The run log tells the teacher how the run ended.
  EXPECT_NE(
      tools.folder().Read("logs/ch32hex.log").find("ended by signal " + std::to_string(SIGINT)),
      std::string::npos)
      << tools.folder().Read("logs/ch32hex.log");
  const Outcome left =
      e2e::Run({"pgrep", "-f", (tools.path() / "lumo-asr").string()}, tools.path());
  EXPECT_EQ(left.status, 1) << "a step is left running: " << left.output;
}

// Windows: a console window of its own (cmd's start) with a title of its own; the tool's
// titles are read from the display while the linker hangs, and the old one once the tool has
// ended (the console stays a moment longer). The titles are Chinese whatever the system's code
// page: this run's is 1252.
class ConsoleTitle : public ::testing::TestWithParam<Platform> {};

TEST_P(ConsoleTitle, AConsoleWindowShowsTheStepAndGetsItsTitleBack) {
  ConsoleFolder tools(GetParam());
  tools.folder().Write("ch32v103/main.cpp", e2e::kCh32.hello);
  const Outcome run = tools.RunScript(
      "wine start cmd /c 'title lumo-old-title& ch32hex.exe& ping -n 3 127.0.0.1 >nul' "
      "</dev/null >/dev/null 2>&1; last=; seen=; "
      "for i in $(seq 300); do "
      "  t=$(for w in $(xdotool search --name 'lumo-old-title|ch32hex: ' 2>/dev/null); do "
      "    xdotool getwindowname \"$w\"; done); "
      "  [ -n \"$t\" ] && [ \"$t\" != \"$last\" ] && echo \"title $t\" && last=$t; "
      "  case \"$seen|$t\" in *ch32hex:*'|lumo-old-title') break ;; esac; "
      "  seen=\"$seen|$t\"; sleep 0.1; "
      "done",
      "link=hang", {"LC_ALL=C.UTF-8"});
  ASSERT_FALSE(run.timed_out) << run.output;
  const std::string titles = e2e::WithoutCarriageReturns(run.output);
  const std::string linking = u8"title ch32hex: 链接中\n";
  const std::string old = "title lumo-old-title\n";
  EXPECT_EQ(titles.substr(0, old.size()), old) << titles;
  EXPECT_NE(titles.find(linking), std::string::npos) << titles;
  ASSERT_GT(titles.size(), old.size());
  EXPECT_EQ(titles.substr(titles.size() - old.size()), old) << titles;
  EXPECT_EQ(e2e::Steps(tools.Records()), (std::vector<std::string>{"compile", "link"}));
}

// Windows: a failed compile's report on a real console (a console window of its own) on an
// English Windows (code page 1252, the console's 437): the tools' lead line (GBK) and the
// compiler's words (1252), each read right in the window, as its text says once the tool has
// ended. Through the host's pipe the same run writes the lead line in GBK and the words as
// they came (the console tests and the code-page pass).
TEST_P(ConsoleTitle, AConsoleWindowShowsTheToolsTextAndTheCompilersRight) {
  ConsoleFolder tools(GetParam(), u8"Café");
  tools.SetCodePage(e2e::CodePage::k1252);
  tools.folder().Write("ch32v103/main.cpp", e2e::kCh32.hello);
  const std::string words = u8"riscv-none-embed-g++: error: café\n";
  const fs::path replay = tools.folder().scratch() / "words.txt";
  e2e::WriteBytes(replay, e2e::InCodePage(e2e::CodePage::k1252, words));
  const fs::path screen = tools.folder().scratch() / "screen.txt";
  const Outcome run = tools.RunScript(
      "wine start cmd /c \"ch32hex.exe& $CHECK console-text $SCREEN\" </dev/null >/dev/null 2>&1; "
      "for i in $(seq 300); do [ -s \"$SCREEN_FILE\" ] && break; sleep 0.1; done",
      "compile=replay",
      {"RECORDER_REPLAY=" + e2e::PlatformPath(Platform::kWindows, replay),
       "CHECK=" + e2e::WindowCheck(), "SCREEN=" + e2e::PlatformPath(Platform::kWindows, screen),
       "SCREEN_FILE=" + screen.string()});
  ASSERT_FALSE(run.timed_out) << run.output;
  EXPECT_EQ(e2e::ReadBytes(screen), std::string(e2e::kCompileLead) + "\n" + words + "\n\n");
}

INSTANTIATE_TEST_SUITE_P(Windows, ConsoleTitle, ::testing::Values(Platform::kWindows),
                         [](const auto& info) { return e2e::Name(info.param); });

}  // namespace
