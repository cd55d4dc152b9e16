// The download's speed against its line: stcprog (Linux) downloads a full 64 KiB image and a
// small one to the board simulator, which emulates the line time of 115200 baud. Prints the
// block phase (erase acknowledged to options acknowledged) as a ratio of its line-time floor,
// and the whole run from the first sync byte to the end of the tool.
//   download_bench DIST_FOLDER BUILD_FOLDER
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "harness.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The time of the first log line that holds the text, in seconds from the simulator's start.
double LogTime(const std::string& log, const std::string& text) {
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line))
    if (line.find(text) != std::string::npos) return std::stod(line);
  return -1;
}

int Measure(const fs::path& build, long image_bytes) {
  e2e::ToolFolder tools(e2e::Platform::kLinux);
  const fs::path recorder = build / "tests/recorder/recorder";
  fs::create_directories(tools.path() / "lumo/SDCC/bin");
  fs::create_directories(tools.path() / "lumo/out");
  fs::create_directories(tools.path() / "ports");
  fs::copy_file(recorder, tools.path() / "lumo/SDCC/bin/sdcc");
  fs::copy_file(recorder, tools.path() / "lumo/SDCC/bin/makebin");
  tools.Write("lumo/main.c", "void setup() {}\nvoid loop() {}\n");
  const fs::path s = tools.scratch();

  const auto sim_start = Clock::now();
  e2e::Background sim(
      {(build / "sim/stc8sim").string(), "--link", (tools.path() / "ports/COM3").string(),
       "--line-time", "--log", (s / "sim.log").string(), "--timeout-s", "40"},
      s, s / "sim.out");
  if (!sim.WaitForOutput("ready", std::chrono::seconds(5))) return 1;
  const e2e::Outcome run =
      tools.RunProgram("stcprog", {"COM3"}, std::chrono::seconds(90),
                       {"RECORDER_PLAN=convert=ok:" + std::to_string(image_bytes),
                        "RECORDER_LOG=" + (s / "recorder.log").string(),
                        "LUMO_MSGBOX_LOG=" + (s / "boxes.log").string()});
  const double tool_end = std::chrono::duration<double>(Clock::now() - sim_start).count();
  sim.Wait(std::chrono::seconds(10));
  std::ifstream in(s / "sim.log");
  std::stringstream text;
  text << in.rdbuf();
  const std::string log = text.str();
  if (run.output.find("\xE4\xB8\x8B\xE8\xBD\xBD\xE6\x88\x90\xE5\x8A\x9F") == std::string::npos) {
    std::printf("  %6ld bytes: the download failed\n%s\n", image_bytes, sim.Output().c_str());
    return 1;
  }
  const double sync = LogTime(log, "sync byte 1");
  const double erase_ack = LogTime(log, "sent erase reply");
  const double options_ack = LogTime(log, "sent options reply");
  // The block phase crosses the line as blocks of 141 bytes and their 9-byte answers, then
  // the 53-byte options frame and its answer, 11 bits a byte.
  const long blocks = (image_bytes + 127) / 128;
  const double floor = (blocks * (141.0 + 9.0) + 53.0 + 9.0) * 11.0 / 115200.0;
  const double phase = options_ack - erase_ack;
  std::printf(
      "  %6ld bytes, %3ld blocks: block phase %.2f s, line-time floor %.2f s, ratio %.3f;"
      " whole run %.2f s (first sync byte to the tool's end)\n",
      image_bytes, blocks, phase, floor, phase / floor, tool_end - sync);
  // The whole run is set against the same line-time floor of the blocks.
  std::printf("RESULT\tdownload %ld B, block phase\t%.2f s\t%.2f s (line time)\t%.3f\t-\n",
              image_bytes, phase, floor, phase / floor);
  std::printf("RESULT\tdownload %ld B, whole run\t%.2f s\t%.2f s (line time)\t%.3f\t-\n",
              image_bytes, tool_end - sync, floor, (tool_end - sync) / floor);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: download_bench DIST_FOLDER BUILD_FOLDER\n");
    return 2;
  }
  setenv("LUMO_DIST", argv[1], 1);
  std::printf("download to the simulated board at 115200 baud line time:\n");
  int failed = Measure(argv[2], 65535);
  failed |= Measure(argv[2], 3000);
  return failed;
}
