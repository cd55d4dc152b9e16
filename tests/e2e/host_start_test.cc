// The Windows tools as a school PC's host may start them, under Wine, through the launcher of
// tests/wincheck: through a C runtime's spawn, whose descriptor table rides in the start-up
// block (Node.js and Electron hosts start their children so), and inside a job that its
// processes may not leave. The toolchain's words still reach the tools' capture, the steps
// keep their limits, and the voice tool's hand-offs still run. And the window keeps answering
// the system while a step runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures.h"

namespace fs = std::filesystem;

namespace {

using e2e::ConsoleFolder;
using e2e::Outcome;
using e2e::Platform;

constexpr size_t npos = std::string::npos;
const Platform kWindows = Platform::kWindows;

std::string Launcher() {
  return e2e::PlatformPath(kWindows, e2e::BuildFolder(kWindows) / "tests/wincheck/host_launch.exe");
}

// Runs the tool of the folder through the launcher with its options ("--crt FILE", "--job").
Outcome Launch(const ConsoleFolder& tools, const std::string& options, const std::string& tool,
               const std::string& plan, const std::string& args = "") {
  const std::string program = e2e::PlatformPath(kWindows, tools.path() / (tool + ".exe"));
  return tools.RunScript("wine \"$LAUNCH\" " + options + " '" + program + "' " + args +
                             " </dev/null; echo \"launched: $?\"",
                         plan, {"LAUNCH=" + Launcher()});
}

// The shell line that says "a step is left running" when a compiler of the folder still runs
// (the folder's scratch name keeps the runs of other folders out).
std::string LeftRunning(const ConsoleFolder& tools) {
  return "pgrep -f '" + tools.folder().scratch().filename().string() +
         ".*riscv-none-embed-[g]' >/dev/null && echo 'a step is left running'";
}

// What a compile step's recorder says when its plan fails it, after the lead line (UTF-8).
std::string CompileFailure(const std::string& program) {
  return std::string(e2e::kCompileLead) + "\n" + program +
         ": error: planned failure of the compile step\n";
}

class HostStart : public ::testing::TestWithParam<Platform> {};

// A host that starts the tool through a C runtime's spawn: the table of descriptors 0 to 2 in
// the tool's start-up block names a file. A child given that block wrote its words there,
// past the capture, and the pupil read that the compiler printed nothing. Now the failing
// compile's words reach stcprog's box and ch32hex's console (the file, here), and nothing of
// the compiler's reaches the host's file on its own.
TEST_P(HostStart, ThroughARuntimeSpawnTheCompilersWordsReachTheReport) {
  {
    e2e::StcFolder tools(kWindows);
    tools.folder().Write("lumo/main.c", e2e::kStc8.hello);
    const fs::path file = tools.folder().scratch() / "host.txt";
    const Outcome run = Launch(tools, "--crt '" + e2e::PlatformPath(kWindows, file) + "'",
                               "stcprog", "compile=fail", "COM3");
    EXPECT_NE(run.output.find("launched: 0"), npos) << run.output;
    const std::string words = CompileFailure("sdcc.exe");
    std::string box = words;
    for (size_t at = box.find('\n'); at != npos; at = box.find('\n', at + 2))
      box.replace(at, 1, "\\n");
    EXPECT_EQ(tools.Boxes(), "stcprog\t" + box + "\n");
    EXPECT_EQ(e2e::ReadBytes(file), "");
  }
  {
    ConsoleFolder tools(kWindows);
    tools.folder().Write("ch32v103/main.cpp", e2e::kCh32.hello);
    const fs::path file = tools.folder().scratch() / "host.txt";
    const Outcome run = Launch(tools, "--crt '" + e2e::PlatformPath(kWindows, file) + "'",
                               "ch32hex", "compile=fail");
    EXPECT_NE(run.output.find("launched: 1"), npos) << run.output;
    const std::string console = e2e::WithoutCarriageReturns(e2e::ReadBytes(file));
    EXPECT_EQ(console.rfind(e2e::ConsoleBytes(kWindows, CompileFailure("riscv-none-embed-g++")), 0),
              0u)
        << console;
    EXPECT_EQ(console.find("planned failure"), console.rfind("planned failure")) << console;
  }
}

// The voice tool's hand-offs go through the shell, which builds its own start-up block: the
// batch file and the download program run as ever under such a host.
TEST_P(HostStart, ThroughARuntimeSpawnTheHandOffsRun) {
  e2e::VoiceFolder tools(kWindows);
  tools.folder().Write("asr-mcu/main.c", e2e::kVoice.hello);
  e2e::PseudoPort port(tools.PortLink(3));
  const fs::path file = tools.folder().scratch() / "host.txt";
  const Outcome run =
      Launch(tools, "--crt '" + e2e::PlatformPath(kWindows, file) + "'", "voiceprog", "", "COM3");
  EXPECT_NE(run.output.find("launched: 0"), npos) << run.output;
  EXPECT_EQ(tools.Boxes(), "");
  const std::vector<e2e::Record> records = tools.Records();
  EXPECT_EQ(e2e::Steps(records),
            (std::vector<std::string>{"compile", "link", "convert", "merge", "download"}));
  if (records.size() == 5) {
    EXPECT_EQ(records[4].extra.rfind("firmware=64 ", 0), 0u) << records[4].extra;
  }
}

// Inside a job that its processes may not leave, the first start of a step (which asks to
// leave it for the step's own job) is refused and made again without: the step's words are
// still captured, and a hung step still ends at its limit with nothing of it left running.
TEST_P(HostStart, InAJobThatForbidsLeavingItTheStepsAreCapturedAndLimited) {
  {
    ConsoleFolder tools(kWindows);
    tools.folder().Write("ch32v103/main.cpp", e2e::kCh32.hello);
    const Outcome run = Launch(tools, "--job", "ch32hex", "compile=fail");
    EXPECT_NE(run.output.find("launched: 1"), npos) << run.output;
    EXPECT_EQ(e2e::WithoutCarriageReturns(run.output)
                  .rfind(e2e::ConsoleBytes(kWindows, CompileFailure("riscv-none-embed-g++")), 0),
              0u)
        << run.output;
  }
  {
    ConsoleFolder tools(kWindows);
    tools.folder().Write("ch32v103/main.cpp", e2e::kCh32.hello);
    const Outcome run = tools.RunScript(
        "start=$(date +%s%N); wine \"$LAUNCH\" --job \"$TOOL\" </dev/null; "
        "echo \"took $(( ($(date +%s%N) - start) / 1000000 )) ms\"; sleep 0.5; " +
            LeftRunning(tools),
        "compile=hang",
        {"LAUNCH=" + Launcher(),
         "TOOL=" + e2e::PlatformPath(kWindows, tools.path() / "ch32hex.exe")});
    const std::string output = e2e::WithoutCarriageReturns(run.output);
    EXPECT_NE(output.find(e2e::ConsoleBytes(
                  kWindows, u8"程序 riscv-none-embed-g++ 运行超过 15 秒，已被停止。\n")),
              npos)
        << output;
    const size_t took = output.rfind("took ");
    ASSERT_NE(took, npos) << output;
    EXPECT_LT(std::stol(output.substr(took + 5)), 25000) << output;
    EXPECT_EQ(output.find("left running"), npos) << output;
  }
}

// Ctrl+C in the console during a hung compile ends the tool at once, with nothing of the step
// left running. (The same without a job, where only the tool's own handler ends the step, is
// the platform's unit test: Wine always gives the tool its job.)
TEST_P(HostStart, CtrlCDuringAHungCompileLeavesNothingRunning) {
  ConsoleFolder tools(kWindows);
  tools.folder().Write("ch32v103/main.cpp", e2e::kCh32.hello);
  const Outcome run = tools.RunScript(
      "start=$(date +%s%N); wine \"$LAUNCH\" --break-after 1500 \"$TOOL\" </dev/null; "
      "echo \"took $(( ($(date +%s%N) - start) / 1000000 )) ms\"; sleep 0.5; " +
          LeftRunning(tools),
      "compile=hang",
      {"LAUNCH=" + Launcher(),
       "TOOL=" + e2e::PlatformPath(kWindows, tools.path() / "ch32hex.exe")});
  const std::string output = e2e::WithoutCarriageReturns(run.output);
  EXPECT_NE(output.find("break sent\n"), npos) << output;
  const size_t took = output.rfind("took ");
  ASSERT_NE(took, npos) << output;
  EXPECT_LT(std::stol(output.substr(took + 5)), 5000) << output;
  EXPECT_EQ(output.find("left running"), npos) << output;
  EXPECT_EQ(output.find(e2e::ConsoleBytes(kWindows, u8"已被停止")), npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Windows, HostStart, ::testing::Values(kWindows),
                         [](const auto& info) { return e2e::Name(info.param); });

class WindowDuringStep : public ::testing::TestWithParam<Platform> {};

// While stcprog's compile runs for 6 s, the window answers the system's test for a hung
// window (a message sent with SMTO_ABORTIFHUNG and a time-out of 1 s), so that Windows never
// marks it as not responding; the run then goes on as ever (to the missing port).
TEST_P(WindowDuringStep, TheWindowAnswersWhileACompileRuns) {
  e2e::StcFolder tools(kWindows);
  tools.folder().Write("lumo/main.c", e2e::kStcPlain);
  const fs::path records = tools.folder().scratch() / "recorder.log";
  const Outcome run = tools.RunScript(
      "wine \"$TOOL\" COM3 </dev/null & pid=$!; i=0; until grep -q compile '" + records.string() +
          "' 2>/dev/null || [ $i -ge 300 ]; do sleep 0.05; i=$((i+1)); done; sleep 1.5; "
          "wine \"$CHECK\" respond stcprog 5000; sleep 1; wine \"$CHECK\" respond stcprog 5000; "
          "wait $pid; echo \"ended $?\"",
      "compile=sleep:6000,convert=ok:1000",
      {"TOOL=" + e2e::PlatformPath(kWindows, tools.path() / "stcprog.exe"),
       "CHECK=" + e2e::WindowCheck()});
  const std::string output = e2e::WithoutCarriageReturns(run.output);
  EXPECT_EQ(output.find("answered\nanswered\n"), output.find("answered")) << output;
  EXPECT_NE(output.find("answered\nanswered\n"), npos) << output;
  EXPECT_NE(output.find("ended 0"), npos) << output;
  EXPECT_EQ(e2e::Steps(tools.Records()), (std::vector<std::string>{"compile", "convert"}));
  EXPECT_EQ(tools.Boxes().rfind(u8"stcprog\tCOM3 没有发现", 0), 0u) << tools.Boxes();
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowDuringStep, ::testing::Values(kWindows),
                         [](const auto& info) { return e2e::Name(info.param); });

}  // namespace
