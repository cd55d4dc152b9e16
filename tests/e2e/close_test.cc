// A pupil closes the window tool while it works: the program ends promptly, nothing it
// started is left running, the port is free again and the image of the run is kept. Under
// Wine the window is closed from its system menu, as a pupil does (Alt+F4 and the taskbar send
// the same command); on Linux the terminal is the window, and its interrupt, hang-up and a
// termination request close it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fixtures.h"

namespace {

namespace fs = std::filesystem;
using e2e::Outcome;
using e2e::Platform;
using e2e::SimulatedBoard;
using e2e::StcFolder;

// The shell lines that start the tool, wait for the moment given by a file's text, close the
// tool as the platform does, and print how long the tool took to end after the close.
std::string CloseScript(Platform platform, const std::string& tool, const std::string& wait_file,
                        const std::string& wait_text, const std::string& how) {
  const std::string start = platform == Platform::kWindows
                                ? "wine \"$TOOL\" COM3 </dev/null & pid=$!; "
                                : "\"$TOOL\" COM3 </dev/null & pid=$!; ";
  const std::string close = platform == Platform::kWindows
                                ? "wine \"$CHECK\" close " + tool + " 5000 >/dev/null; "
                                : "kill -" + how + " $pid; ";
  return start + "i=0; until grep -q '" + wait_text + "' '" + wait_file +
         "' 2>/dev/null || [ $i -ge 300 ]; do sleep 0.05; i=$((i+1)); done; " + close +
         "closed=$(date +%s%N); wait $pid; status=$?; " +
         "echo \"ended $(( ($(date +%s%N) - closed) / 1000000 )) ms after the close, status "
         "$status\"";
}

// How long after the close the script's tool ended, from its last line.
long EndedAfterMs(const Outcome& run) {
  const size_t at = run.output.rfind("ended ");
  if (at == std::string::npos) return -1;
  return std::stol(run.output.substr(at + 6));
}

// True when the port's device can be had exclusively again (Linux; Wine refuses no second
// open, so only the end of the program is looked at there).
bool PortIsFree(const fs::path& link) {
  const int fd = open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return free;
}

class CloseDuringDownload : public ::testing::TestWithParam<Platform> {};

// The board has gone quiet in each state of the download that waits; the close ends the run
// within the longest read (about 5 s), with no message box, the image kept.
TEST_P(CloseDuringDownload, EndsTheRunAndFreesThePort) {
  const Platform platform = GetParam();
  const struct {
    const char* state;   // where the board falls silent, as the simulator names it
    const char* signal;  // Linux: how the terminal closes the tool
  } cases[] = {
      {"sync", "INT"},    {"baud-switch", "TERM"}, {"erase", "HUP"},
      {"block:3", "INT"}, {"options", "TERM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    StcFolder tools(platform);
    tools.folder().Write("lumo/main.c", e2e::kStcPlain);
    SimulatedBoard board(tools, {"--silent-at", c.state, "--timeout-s", "60"});
    ASSERT_TRUE(board.ready()) << board.Output();
    const fs::path log = tools.folder().scratch() / "board.log";
    const Outcome run = tools.RunScript(
        CloseScript(platform, "stcprog", log.string(), "silent at", c.signal), "convert=ok:1000",
        {"TOOL=" +
             (tools.path() / (platform == Platform::kWindows ? "stcprog.exe" : "stcprog")).string(),
         "CHECK=" + e2e::WindowCheck()});
    EXPECT_FALSE(run.timed_out) << run.output;
    const long after = EndedAfterMs(run);
    EXPECT_GE(after, 0) << run.output;
    EXPECT_LT(after, 6000) << run.output;
    EXPECT_NE(run.output.find("status 0"), std::string::npos) << run.output;
    EXPECT_EQ(tools.Boxes(), "");                             // a close is not a failure to report
    EXPECT_TRUE(fs::exists(tools.path() / "lumo/main.bin"));  // nor the missing board
    if (platform == Platform::kLinux) {
      EXPECT_TRUE(PortIsFree(tools.path() / "ports/COM3")) << "the port is still held";
      // The terminal's status line ends with its line break before the shell's next line.
      EXPECT_NE(run.output.find("\nended "), std::string::npos) << run.output;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Platforms, CloseDuringDownload, ::testing::ValuesIn(e2e::kPlatforms),
                         [](const auto& info) { return e2e::Name(info.param); });

// Enter and Esc, which end a framework's dialog, do not close the tool's window: a pupil who
// presses them while the download runs keeps it. Under Wine, with the keys sent to the
// window as a pupil types them.
class WindowKeys : public ::testing::TestWithParam<Platform> {};

TEST_P(WindowKeys, EnterAndEscDoNotCloseTheWindow) {
  StcFolder tools(Platform::kWindows);
  tools.folder().Write("lumo/main.c", e2e::kStcPlain);
  SimulatedBoard board(tools, {"--silent-at", "sync", "--timeout-s", "60"});
  ASSERT_TRUE(board.ready()) << board.Output();
  const fs::path log = tools.folder().scratch() / "board.log";
  const Outcome run = tools.RunScript(
      "wine \"$TOOL\" COM3 </dev/null & pid=$!; "
      "i=0; until grep -q 'silent at' '" +
          log.string() +
          "' 2>/dev/null || [ $i -ge 300 ]; do sleep 0.05; i=$((i+1)); done; "
          "w=$(xdotool search --onlyvisible --name '^stcprog$' | head -1); "
          "xdotool windowfocus --sync \"$w\" key Return; sleep 0.3; "
          "xdotool windowfocus --sync \"$w\" key Escape; sleep 0.7; "
          "xdotool search --onlyvisible --name '^stcprog$' >/dev/null && echo 'still open'; "
          "wine \"$CHECK\" close stcprog 5000 >/dev/null; wait $pid; echo \"ended $?\"",
      "convert=ok:1000",
      {"TOOL=" + (tools.path() / "stcprog.exe").string(), "CHECK=" + e2e::WindowCheck()});
  EXPECT_FALSE(run.timed_out) << run.output;
  EXPECT_NE(run.output.find("still open\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("ended 0"), std::string::npos) << run.output;
  EXPECT_EQ(tools.Boxes(), "");
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowKeys, ::testing::Values(Platform::kWindows),
                         [](const auto& info) { return e2e::Name(info.param); });

class CloseDuringStep : public ::testing::TestWithParam<Platform> {};

// A close while the compiler hangs ends the running step at once with everything it started:
// on Windows the window handles its messages while the step runs and the close ends the step's
// job; on Linux the step's process group is ended (the terminal's signal never reaches it by
// itself: it has a group of its own). The run ends without a message and nothing of the step
// is left running.
TEST_P(CloseDuringStep, EndsTheRunWithNothingLeft) {
  const Platform platform = GetParam();
  e2e::VoiceFolder tools(platform);
  tools.folder().Write("asr-mcu/main.c", e2e::kVoicePlain);
  const fs::path records = tools.folder().scratch() / "recorder.log";
  const Outcome run = tools.RunScript(
      CloseScript(platform, "voiceprog", records.string(), "compile", "TERM") +
          "; sleep 0.5; pgrep -f '" + tools.folder().scratch().filename().string() +
          ".*riscv-none-embed-[g]' >/dev/null && echo 'a step is left "
          "running'",
      "compile=hang",
      {"TOOL=" + (tools.path() / (platform == Platform::kWindows ? "voiceprog.exe" : "voiceprog"))
                     .string(),
       "CHECK=" + e2e::WindowCheck()});
  EXPECT_FALSE(run.timed_out) << run.output;
  const long after = EndedAfterMs(run);
  EXPECT_GE(after, 0) << run.output;
  EXPECT_LT(after, 2000) << run.output;
  EXPECT_EQ(run.output.find("left running"), std::string::npos) << run.output;
  EXPECT_EQ(tools.Boxes(), "");
  EXPECT_EQ(e2e::Steps(tools.Records()), std::vector<std::string>{"compile"});
}

INSTANTIATE_TEST_SUITE_P(Platforms, CloseDuringStep, ::testing::ValuesIn(e2e::kPlatforms),
                         [](const auto& info) { return e2e::Name(info.param); });

class CloseDuringHandOff : public ::testing::TestWithParam<Platform> {};

// A close while the download program runs hides the window (Windows) and ends the run once the
// program has returned: a download program is never ended halfway through its writing. No
// message is shown.
TEST_P(CloseDuringHandOff, TheDownloadProgramRunsToItsEnd) {
  const Platform platform = GetParam();
  e2e::VoiceFolder tools(platform);
  tools.folder().Write("asr-mcu/main.c", e2e::kVoicePlain);
  e2e::PseudoPort port(tools.PortLink(3));
  const fs::path records = tools.folder().scratch() / "recorder.log";
  const Outcome run = tools.RunScript(
      CloseScript(platform, "voiceprog", records.string(), "download", "TERM"),
      "download=sleep:3000",
      {"TOOL=" + (tools.path() / (platform == Platform::kWindows ? "voiceprog.exe" : "voiceprog"))
                     .string(),
       "CHECK=" + e2e::WindowCheck()});
  EXPECT_FALSE(run.timed_out) << run.output;
  const long after = EndedAfterMs(run);
  EXPECT_GE(after, 1000) << run.output;  // the program's 3 s were not cut short
  EXPECT_LT(after, 6000) << run.output;
  EXPECT_NE(run.output.find("status 0"), std::string::npos) << run.output;
  EXPECT_TRUE(fs::exists(tools.path() / "download.done"));
  EXPECT_EQ(tools.Boxes(), "");
  EXPECT_EQ(e2e::Steps(tools.Records()),
            (std::vector<std::string>{"compile", "link", "convert", "merge", "download"}));
}

INSTANTIATE_TEST_SUITE_P(Platforms, CloseDuringHandOff, ::testing::ValuesIn(e2e::kPlatforms),
                         [](const auto& info) { return e2e::Name(info.param); });

// The host ends a console tool through its pipe (a termination request), or the tool is
// killed outright (kill -9): the compile it was running ends with it, grandchildren included,
// and writes nothing afterwards; no later step starts. The run log shows where the run was:
// the step had started, and a termination request names its signal.
TEST(KilledTool, LeavesNothingRunningOrWrittenLater) {
  const struct {
    const char* tool;
    const char* signal;
    const char* image;  // the compile's output, which the step would write after its sleep
  } cases[] = {
      {"ch32hex", "TERM", "ch32v103/out/main.o"},
      {"stcprog", "KILL", "lumo/out/main.ihx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    const std::string tool = c.tool;
    std::unique_ptr<e2e::ConsoleFolder> tools =
        tool == "stcprog" ? std::make_unique<StcFolder>(Platform::kLinux)
                          : std::make_unique<e2e::ConsoleFolder>(Platform::kLinux);
    tools->folder().Write("lumo/main.c", e2e::kStcPlain);
    tools->folder().Write("ch32v103/main.cpp", e2e::kCh32.hello);
    const fs::path records = tools->folder().scratch() / "recorder.log";
    const Outcome run = tools->RunScript(
        CloseScript(Platform::kLinux, tool, records.string(), "compile", c.signal) +
            "; sleep 3; pgrep -f '" + tools->folder().scratch().filename().string() +
            ".*(riscv-none-embed-[g]|sdc[c])' >/dev/null && echo 'a step is left running'; true",
        "compile=sleep:2000", {"TOOL=" + (tools->path() / tool).string()});
    EXPECT_FALSE(run.timed_out) << run.output;
    const long after = EndedAfterMs(run);
    EXPECT_GE(after, 0) << run.output;
    EXPECT_LT(after, 1500) << run.output;
    const std::string ended = std::string("status ") + (tool == "stcprog" ? "137" : "143");
    EXPECT_NE(run.output.find(ended), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("left running"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(tools->path() / c.image)) << "written after the tool had ended";
    EXPECT_EQ(e2e::Steps(tools->Records()), std::vector<std::string>{"compile"});
    const std::string log = tools->folder().Read("logs/" + tool + ".log");
    EXPECT_NE(log.find("preparation of "), std::string::npos) << log;
    EXPECT_NE(log.find("step: "), std::string::npos) << log;
    if (tool == "ch32hex") {
      EXPECT_NE(log.find("the tool was closed (ended by signal 15)"), std::string::npos) << log;
      EXPECT_NE(log.find(" s  ended by signal 15\n"), std::string::npos) << log;
    }
  }
}

}  // namespace
