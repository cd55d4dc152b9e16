// Step-runner overhead: three short real commands run as steps, against sh -c running the same
// three, alternated in one run; and the memory held while a child writes 50 MB. Prints ratios.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/step_runner.h"

// Times both ways of running the same commands over 40 rounds and compares the medians, then lets
// one more runner take a flood of output and reads how far this process's peak memory rose. The
// timing rounds come first, so their peak is already in the memory baseline.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

const char* const kCommands[] = {"gcc --version", "sdcc --version", "cmp --version"};

// Each call builds a new runner, so its construction and Begin count towards the time; its
// destruction comes after the clock is read.
double RunnerSeconds() {
  const auto start = Clock::now();
  StepRunner runner;
  runner.Begin();
  for (const char* command : kCommands) runner.Run(command, 10000);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The script is joined before the clock starts; waitpid keeps the shell's whole run inside the
// measured time.
double ShellSeconds() {
  std::string script;
  for (const char* command : kCommands) script += std::string(command) + " >/dev/null 2>&1; ";
  const auto start = Clock::now();
  const char* argv[] = {"sh", "-c", script.c_str(), nullptr};
  pid_t pid;
  posix_spawnp(&pid, "sh", nullptr, nullptr, const_cast<char**>(argv), environ);
  int status;
  waitpid(pid, &status, 0);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// ru_maxrss is a high-water mark, in KB on Linux: it never falls, and RUSAGE_SELF leaves the
// children's memory out.
long MaxRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main() {
  const int rounds = 40;
  std::vector<double> runner, shell;
  for (int i = 0; i < rounds; ++i) {
    runner.push_back(RunnerSeconds());
    shell.push_back(ShellSeconds());
  }
  std::sort(runner.begin(), runner.end());
  std::sort(shell.begin(), shell.end());
  // With 40 sorted values, index 20 is the upper of the two middle ones.
  const double r = runner[rounds / 2], s = shell[rounds / 2];
  std::printf(
      "step runner, 3 commands: median %.2f ms; sh -c: %.2f ms; ratio %.3f (target <= 1.05)\n",
      r * 1e3, s * 1e3, r / s);
  std::printf(
      "RESULT\tstep runner, 3 commands\t%.2f ms\t%.2f ms (sh -c)\t%.3f\tratio <= 1.05: %s\n",
      r * 1e3, s * 1e3, r / s, r / s <= 1.05 ? "met" : "not met");

  const long before = MaxRssKb();
  StepRunner flood;
  flood.Begin();
  // 52428800 is 50 * 1024 * 1024 bytes; tr turns the zero bytes into printable text.
  flood.Run("sh -c \"head -c 52428800 /dev/zero | tr '\\\\0' x\"", process::kInfinite);
  const long after = MaxRssKb();
  std::printf(
      "memory held while a child writes 50 MB: %ld KB more (kept capture %zu KB); "
      "ratio to the output %.4f\n",
      after - before, Capture::kKept / 1024, (after - before) / (50.0 * 1024));
  // Growth of 512 KB would print 0.0100, as 512 / 51200.
  std::printf(
      "RESULT\tstep runner, memory under 50 MB of output\t%ld KB\t51200 KB (output)\t%.4f\t-\n",
      after - before, (after - before) / (50.0 * 1024));
  return 0;
}
