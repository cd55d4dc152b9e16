// The download's speed against its line: stcprog downloads a full 64 KiB image and a small one
// to the board simulator, which emulates the line time of 115200 baud, as the Linux program
// and, when a Wine prefix is given (WINEPREFIX, with a running wineserver and a display), as
// the Windows program under Wine. Prints the block phase (erase acknowledged to options
// acknowledged) as a ratio of its floor (the line time and the waits the protocol asks for), the
// whole run from the first sync byte to the end of the tool, and the turnaround after each block as
// the simulator stamped it (from the reply's last byte to the next block's first; 1 ms of it the
// wait the protocol asks). Then the modelled figures of a real Windows PC, whose timers run on
// a 15.625 ms tick unless the download raises their resolution (Wine's timers are exact, and no
// real Windows PC can be measured here).
//   download_bench DIST_FOLDER BUILD_PARENT   (BUILD_PARENT holds linux/ and windows/)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "tests/support/download_model.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The wait the download asks for after each block's reply.
constexpr double kAskedWaitMs = 1.0;

// The board's figure "<name> X ms" of the log's turnaround line, in milliseconds; -1 if none.
double TurnaroundMs(const std::string& log, const std::string& name) {
  const size_t line = log.find("turnaround after");
  const size_t at = line == std::string::npos ? line : log.find(name + " ", line);
  return at == std::string::npos ? -1 : std::stod(log.substr(at + name.size() + 1));
}

// The time of the first log line that holds the text, in seconds from the simulator's start.
double LogTime(const std::string& log, const std::string& text) {
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line))
    if (line.find(text) != std::string::npos) return std::stod(line);
  return -1;
}

int Measure(const fs::path& builds, e2e::Platform platform, long image_bytes) {
  const bool windows = platform == e2e::Platform::kWindows;
  const fs::path build = builds / (windows ? "windows" : "linux");
  e2e::ToolFolder tools(platform);
  const std::string ending = windows ? ".exe" : "";
  const fs::path recorder = build / ("tests/recorder/recorder" + ending);
  fs::create_directories(tools.path() / "lumo/SDCC/bin");
  fs::create_directories(tools.path() / "lumo/out");
  fs::create_directories(tools.path() / "ports");
  fs::copy_file(recorder, tools.path() / ("lumo/SDCC/bin/sdcc" + ending));
  fs::copy_file(recorder, tools.path() / ("lumo/SDCC/bin/makebin" + ending));
  tools.Write("lumo/main.c", "void setup() {}\nvoid loop() {}\n");
  const fs::path s = tools.scratch();
  const fs::path port = windows ? fs::path(std::getenv("WINEPREFIX")) / "dosdevices/com3"
                                : tools.path() / "ports/COM3";
  std::error_code ignored;
  fs::remove(port, ignored);

  const auto sim_start = Clock::now();
  e2e::Background sim({(builds / "linux/sim/stc8sim").string(), "--link", port.string(),
                       "--line-time", "--log", (s / "sim.log").string(), "--timeout-s", "40"},
                      s, s / "sim.out");
  if (!sim.WaitForOutput("ready", std::chrono::seconds(5))) return 1;
  const e2e::Outcome run =
      tools.RunProgram("stcprog", {"COM3"}, std::chrono::seconds(90),
                       {"RECORDER_PLAN=convert=ok:" + std::to_string(image_bytes),
                        "RECORDER_LOG=" + e2e::PlatformPath(platform, s / "recorder.log"),
                        "LUMO_MSGBOX_LOG=" + (s / "boxes.log").string()});
  const double tool_end = std::chrono::duration<double>(Clock::now() - sim_start).count();
  // The board's verdict: a good session ends the simulator with status 0 (the Windows
  // program's status line is in its window, not on the console).
  const int sim_status = sim.Wait(std::chrono::seconds(10));
  std::ifstream in(s / "sim.log");
  std::stringstream text;
  text << in.rdbuf();
  const std::string log = text.str();
  if (sim_status != 0 || run.status != 0) {
    std::printf("  %s, %6ld bytes: the download failed\n%s\n", e2e::Name(platform), image_bytes,
                sim.Output().c_str());
    return 1;
  }
  const double sync = LogTime(log, "sync byte 1");
  const double erase_ack = LogTime(log, "sent erase reply");
  const double options_ack = LogTime(log, "sent options reply");
  // The block phase crosses the line as blocks of 141 bytes and their 9-byte answers, then
  // the 53-byte options frame and its answer, 11 bits a byte.
  // The floor adds the waits the protocol asks for: 100 ms after the first block, 1 ms after
  // each block's answer, before the options frame and after its answer. Without them a short
  // image could never come near its floor (3000 bytes: the 100 ms are 0.29 of 0.35 s).
  const long blocks = (image_bytes + 127) / 128;
  const double floor = (blocks * (141.0 + 9.0) + 53.0 + 9.0) * 11.0 / 115200.0 + 0.100 +
                       (blocks + 2) * kAskedWaitMs / 1000.0;
  const double phase = options_ack - erase_ack;
  std::printf(
      "  %s, %6ld bytes, %3ld blocks: block phase %.2f s, floor %.2f s, ratio %.3f;"
      " whole run %.2f s (first sync byte to the tool's end)\n",
      e2e::Name(platform), image_bytes, blocks, phase, floor, phase / floor, tool_end - sync);
  // The whole run is set against the same floor of the blocks.
  std::printf(
      "RESULT\tdownload %s %ld B, block phase\t%.2f s\t%.2f s (line time and waits)\t%.3f\tat most "
      "1.05 "
      "(%s)\n",
      e2e::Name(platform), image_bytes, phase, floor, phase / floor,
      phase / floor <= 1.05 ? "met" : "not met");
  std::printf(
      "RESULT\tdownload %s %ld B, whole run\t%.2f s\t%.2f s (line time and waits)\t%.3f\t-\n",
      e2e::Name(platform), image_bytes, tool_end - sync, floor, (tool_end - sync) / floor);
  // The turnaround: from the board's reply to a block (its last byte out) to the next
  // block's first bytes, 1 ms of it the wait the tool asks for after each reply.
  const double median = TurnaroundMs(log, "median");
  if (median < 0) {
    std::printf("  %s: the board logged no turnaround\n", e2e::Name(platform));
    return 1;
  }
  const double own = median - kAskedWaitMs;
  std::printf(
      "  %s, %6ld bytes: turnaround a block median %.3f ms (10%% %.3f ms, 90%% %.3f ms); the "
      "tool's own part beyond the %.0f ms wait %.3f ms\n",
      e2e::Name(platform), image_bytes, median, TurnaroundMs(log, "10%"), TurnaroundMs(log, "90%"),
      kAskedWaitMs, own);
  if (blocks >= 100)
    std::printf(
        "RESULT\tdownload %s %ld B, turnaround a block (median)\t%.3f ms\t%.3f ms (the asked "
        "wait)\t%.3f\tbeyond the wait under 0.30 ms: %.3f ms, %s\n",
        e2e::Name(platform), image_bytes, median, kAskedWaitMs, median / kAskedWaitMs, own,
        own < 0.30 ? "met" : "not met");
  return 0;
}

// A 64 KiB image on a real Windows PC, modelled, with the default tick and with the timer
// resolution raised as the download asks.
void Modelled() {
  std::printf("modelled on a real Windows PC (512 blocks; not measured: no such PC here):\n");
  for (const download_model::Adapter& adapter : {download_model::kCh340, download_model::kFtdi}) {
    const auto raised =
        download_model::Run(65535, adapter, download_model::kDefaultTickMs, /*honour_fine=*/true);
    const auto ticked =
        download_model::Run(65535, adapter, download_model::kDefaultTickMs, /*honour_fine=*/false);
    std::printf("  %s: %.1f s with the resolution raised, %.1f s on the 15.625 ms tick\n",
                adapter.name, raised.block_phase_s, ticked.block_phase_s);
    std::printf("RESULT\tmodelled Windows, %s, 1 ms timer\t%.2f s\t%.2f s (line time)\t%.3f\t-\n",
                adapter.name, raised.block_phase_s, raised.line_floor_s,
                raised.block_phase_s / raised.line_floor_s);
    std::printf(
        "RESULT\tmodelled Windows, %s, 15.625 ms tick\t%.2f s\t%.2f s (line time)\t%.3f\t-\n",
        adapter.name, ticked.block_phase_s, ticked.line_floor_s,
        ticked.block_phase_s / ticked.line_floor_s);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: download_bench DIST_FOLDER BUILD_FOLDER\n");
    return 2;
  }
  setenv("LUMO_DIST", argv[1], 1);
  setenv("LUMO_BUILD", argv[2], 1);
  std::printf("download to the simulated board at 115200 baud line time:\n");
  int failed = 0;
  std::vector<e2e::Platform> platforms = {e2e::Platform::kLinux};
  if (std::getenv("WINEPREFIX")) platforms.push_back(e2e::Platform::kWindows);
  for (const e2e::Platform platform : platforms) {
    failed |= Measure(argv[2], platform, 65535);
    failed |= Measure(argv[2], platform, 3000);
  }
  Modelled();
  return failed;
}
