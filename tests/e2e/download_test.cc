// stcprog's download end to end against the board simulator over a pseudo-terminal: on
// Linux, and for the Windows program under Wine with the port a link in the prefix.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"

namespace fs = std::filesystem;

namespace {

using e2e::Outcome;
using e2e::Platform;
using e2e::SimulatedBoard;
using e2e::StcFolder;

std::string Box(const std::string& text) { return e2e::BoxLine("stcprog", text); }

// The tool builds with recorders: makebin leaves an image of the recorder's bytes.
class DownloadRun : public ::testing::TestWithParam<Platform> {
 protected:
  DownloadRun() : tools_(GetParam()) { tools_.folder().Write("lumo/main.c", e2e::kStcPlain); }

  // Starts the simulator on port 3 with the options, runs stcprog, and returns its outcome;
  // the simulator's exit status in *sim_status.
  Outcome Download(std::vector<std::string> options, const std::string& plan, int* sim_status,
                   std::string* sim_output) {
    options.insert(options.begin(), {"--timeout-s", "20"});
    SimulatedBoard sim(tools_, options);
    EXPECT_TRUE(sim.ready()) << sim.Output();
    port_help_ = tools_.PortHelp();  // the board's port among them, while it is there
    const Outcome run = tools_.Run(plan);
    *sim_status = sim.Wait(std::chrono::seconds(25));
    *sim_output = sim.Output();
    return run;
  }

  StcFolder tools_;
  std::string port_help_;
};

// The good download is a case of the release table (release_window_test.cc), with the
// board's flash and the status lines. Silence and odd answers at each state end as the
// protocol says, with nothing left running.
TEST_P(DownloadRun, EveryEnding) {
  const struct {
    std::vector<std::string> options;
    std::string box;
    bool ports_listed;  // the box goes on with the PC's ports
    bool image_kept;
    bool linux_only;     // the slow endings run once, on Linux; both platforms share the engine
    std::string logged;  // what the run's block of the run log says of the ending
  } cases[] = {
      {{"--silent-at", "erase"},
       u8"下载超时，请重新下载！",
       false,
       true,
       false,
       "download: the watchdog fired while erasing, after 0 blocks"},
      // The board outlives the 30 s of the blocks' watchdog: a board that goes away closes the
      // line, which ends the run at once (AnAdapterPulledOutEndsTheRunAtOnce).
      {{"--silent-at", "block:3", "--timeout-s", "40"},
       u8"下载超时，请重新下载！",
       false,
       true,
       true,
       "download: the watchdog fired while writing blocks"},
      {{"--silent-at", "baud-switch"},
       u8"下载超时，请重新下载！",
       false,
       true,
       true,
       "download: the watchdog fired while switching the rate"},
      {{"--silent-at", "options", "--timeout-s", "40"},
       u8"下载超时，请重新下载！",
       false,
       true,
       true,
       "download: the watchdog fired while writing the options, after 24 blocks"},
      {{"--zero-at", "block:1", "--split-replies", "--garbage-before-status"},
       "",
       false,
       true,
       false,
       "download: written: 24 blocks of 128 bytes and the options"},
      {{"--answer-after", "1000"},
       u8"选择端口上没有相应板子或选择错误\\n"
       u8"请检查 USB 线；看到\"等待CPU重新上电\"时，给板子断电再上电",
       true,
       false,
       true,
       "download: no answer to 80 tries; the image is deleted"},
  };
  for (const auto& c : cases) {
    if (c.linux_only && GetParam() == Platform::kWindows) continue;
    SCOPED_TRACE(c.options[0] + " " + c.options[1]);
    tools_.ClearBoxes();
    int sim = -1;
    std::string sim_output;
    const Outcome run = Download(c.options, "convert=ok:3000", &sim, &sim_output);
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(tools_.Boxes(), c.box.empty() ? "" : Box(c.box + (c.ports_listed ? port_help_ : "")));
    EXPECT_EQ(fs::exists(tools_.path() / "lumo/main.bin"), c.image_kept);
    EXPECT_EQ(sim_output.find("bad frame"), std::string::npos) << sim_output;
    // The runs share the tool folder and so its log: this run's block is the last one.
    const std::string log = tools_.folder().Read("logs/stcprog.log");
    const size_t last = log.rfind("\n==== ");
    const std::string block = last == std::string::npos ? log : log.substr(last + 1);
    EXPECT_NE(block.find(c.logged), std::string::npos) << block;
    EXPECT_NE(block.find("exit status 0\n"), std::string::npos) << block;
  }
}

// When the simulator hung up its line: the stamp of its log's "hung up" line, in seconds from
// its start; -1 when there is none.
double HungUpAt(const fs::path& board_log) {
  std::istringstream lines(e2e::ReadBytes(board_log));
  double at = -1;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    double stamp = 0;
    std::string rest;
    if (fields >> stamp && std::getline(fields, rest) && rest == " hung up") at = stamp;
  }
  return at;
}

// The adapter pulled out in the middle of the blocks (the simulator hangs up its line): the
// tool ends within 2 s of it with the message that names the port, no other; the image is
// kept for the next try, and the run log says which call failed and how. On Linux the read
// finds the line hung up; under Wine the read only times out, and the status request that
// follows fails.
TEST_P(DownloadRun, AnAdapterPulledOutEndsTheRunAtOnce) {
  using std::chrono::steady_clock;
  const steady_clock::time_point before_board = steady_clock::now();
  SimulatedBoard sim(tools_, {"--timeout-s", "20", "--hang-up-at", "block:5"});
  ASSERT_TRUE(sim.ready()) << sim.Output();
  const Outcome run = tools_.Run("convert=ok:3000");
  const steady_clock::time_point ended = steady_clock::now();
  EXPECT_EQ(sim.Wait(std::chrono::seconds(5)), 4) << sim.Output();
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(run.timed_out);
  // The board started after before_board, so this is at least the time the tool took.
  const double hung_up = HungUpAt(tools_.folder().scratch() / "board.log");
  ASSERT_GE(hung_up, 0) << e2e::ReadBytes(tools_.folder().scratch() / "board.log");
  const double took = std::chrono::duration<double>(ended - before_board).count() - hung_up;
  EXPECT_LT(took, 2.0) << "the tool ended " << took << " s after the line hung up";
  EXPECT_EQ(tools_.Boxes(), Box(u8"串口 COM3 断开了（USB 线被拔出？），请插好后重新下载"));
  EXPECT_TRUE(fs::exists(tools_.path() / "lumo/main.bin"));
  const std::string log = tools_.folder().Read("logs/stcprog.log");
  EXPECT_NE(log.find("download: COM3 failed while writing blocks, after 6 blocks"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("ending: COM3 failed during the download (unplugged?); " +
                     std::string(GetParam() == Platform::kLinux
                                     ? "read: the line hung up"
                                     : "ClearCommError() failed: error 21 after a read that "
                                       "timed out")),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(u8"status: 串口断开了，请重新下载"), std::string::npos) << log;
}

// A board that answers zero bytes, late, with stray bytes before its status or in pieces:
// the tool asks again or waits, and the board ends up holding the image. Each fault once,
// through the Linux program (the engine is the same on both platforms).
TEST(DownloadLinux, BoardFaultsTheToolRidesOut) {
  const std::vector<std::vector<std::string>> faults = {
      {"--zero-at", "sync"},       {"--zero-at", "baud-switch"}, {"--zero-at", "erase"},
      {"--zero-at", "options"},    {"--late", "erase:2000"},     {"--late", "block:2:1000"},
      {"--garbage-before-status"}, {"--split-replies"},
  };
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault[0] + (fault.size() > 1 ? " " + fault[1] : ""));
    StcFolder tools(Platform::kLinux);
    tools.folder().Write("lumo/main.c", e2e::kStcPlain);
    std::vector<std::string> options = {"--timeout-s", "20"};
    options.insert(options.end(), fault.begin(), fault.end());
    SimulatedBoard sim(tools, options);
    ASSERT_TRUE(sim.ready()) << sim.Output();
    const Outcome run = tools.Run("convert=ok:3000");
    EXPECT_EQ(sim.Wait(std::chrono::seconds(25)), 0) << sim.Output();
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(tools.Boxes(), "");
    EXPECT_NE(run.output.find(u8"下载成功程序已运行"), std::string::npos) << run.output;
    const std::string flash = sim.Flash();
    ASSERT_EQ(flash.size(), 65536u);
    EXPECT_EQ(flash.substr(0, 3000), tools.folder().Read("lumo/main.bin").substr(0, 3000));
  }
}

TEST(DownloadLinux, BusyPort) {
  StcFolder tools(Platform::kLinux);
  tools.folder().Write("lumo/main.c", e2e::kStcPlain);
  SimulatedBoard sim(tools, {"--timeout-s", "5"});
  ASSERT_TRUE(sim.ready());
  // Another program holds the port.
  const int other = open((tools.path() / "ports/COM3").c_str(), O_RDWR | O_NOCTTY);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  tools.Run("convert=ok:300");
  EXPECT_EQ(tools.Boxes(), Box(u8"COM3 没有发现，或被其它设备占用" +
                               std::string(e2e::kCom3TakenNote) + tools.PortHelp()));
  close(other);
}

INSTANTIATE_TEST_SUITE_P(Platforms, DownloadRun, ::testing::ValuesIn(e2e::kPlatforms),
                         [](const auto& info) { return e2e::Name(info.param); });

// The pupil holds one of the window's modal loops open past the erase's 3-second limit while
// the board erases (its reply 2.5 s late): the system menu, a move of the window (the caption
// dragged) or the About box, entered from another program as a pupil does. The download waits
// in the loop and goes on once it ends; the watchdog, which comes due inside the loop, does not
// count the loop's time, so the board ends up holding the image and no time-out is shown.
// Windows alone: the terminal that is the Linux window has no such loops.
class ModalLoopDuringDownload : public ::testing::TestWithParam<Platform> {};

TEST_P(ModalLoopDuringDownload, DoesNotEndTheRunAsTimedOut) {
  for (const std::string kind : {"menu", "move", "about"}) {
    SCOPED_TRACE(kind);
    StcFolder tools(Platform::kWindows);
    tools.folder().Write("lumo/main.c", e2e::kStcPlain);
    SimulatedBoard board(tools, {"--late", "erase:2500", "--timeout-s", "20"});
    ASSERT_TRUE(board.ready()) << board.Output();
    const fs::path board_log = tools.folder().scratch() / "board.log";
    const Outcome run = tools.RunScript(
        "wine \"$TOOL\" COM3 </dev/null & pid=$!; "
        "i=0; until grep -q 'request erase' '" +
            board_log.string() +
            "' 2>/dev/null || [ $i -ge 600 ]; do sleep 0.02; i=$((i+1)); done; "
            "wine \"$CHECK\" modal stcprog " +
            kind + " 4000; wait $pid; echo \"ended $?\"",
        "convert=ok:3000",
        {"TOOL=" + (tools.path() / "stcprog.exe").string(), "CHECK=" + e2e::WindowCheck()});
    EXPECT_FALSE(run.timed_out) << run.output;
    EXPECT_NE(run.output.find("entered " + kind), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("not entered"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("left " + kind), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("ended 0"), std::string::npos) << run.output;
    EXPECT_EQ(tools.Boxes(), "");
    EXPECT_EQ(board.Wait(std::chrono::seconds(10)), 0) << board.Output();
    const std::string flash = board.Flash();
    ASSERT_EQ(flash.size(), 65536u);
    EXPECT_EQ(flash, tools.folder().Read("lumo/main.bin"));  // the image and the erased rest
    const std::string log = tools.folder().Read("logs/stcprog.log");
    EXPECT_NE(log.find("the watchdog's limit moved on by "), std::string::npos) << log;
    EXPECT_NE(log.find(" ms while erasing"), std::string::npos) << log;
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, ModalLoopDuringDownload, ::testing::Values(Platform::kWindows),
                         [](const auto& info) { return e2e::Name(info.param); });

}  // namespace
