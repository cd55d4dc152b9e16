// fontgen's run time: one run of fontgen into a scratch folder, from its start to its end,
// against copying the three font files it wrote (the median of five copies, the same bytes
// read and written once). Prints both and the ratio.
//   fontgen_bench FONTGEN_PROGRAM
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

extern char** environ;

namespace {

const char* const kFontFiles[] = {"hzk.bin", "ziku3.bin", "HZK32"};

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs the program with its output (both streams) in the file; its exit status, -1 when it
// could not be started or did not exit normally.
int Run(const std::vector<std::string>& args, const fs::path& output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

int Bench(const std::string& fontgen, const fs::path& scratch) {
  const fs::path out = scratch / "fonts", copy = scratch / "copy";
  fs::create_directories(out);
  fs::create_directories(copy);

  const auto start = Clock::now();
  const int status = Run({fontgen, out.string()}, scratch / "fontgen.out");
  const double run = Seconds(start);
  std::ifstream said(scratch / "fontgen.out");
  std::stringstream text;
  text << said.rdbuf();
  if (status != 0) {
    std::printf("fontgen failed (status %d):\n%s", status, text.str().c_str());
    return 1;
  }

  std::uintmax_t bytes = 0;
  for (const char* name : kFontFiles) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(out / name, error);
    if (error || size == 0) {
      std::printf("fontgen wrote no %s\n", name);
      return 1;
    }
    bytes += size;
  }

  std::vector<double> copies;
  for (int i = 0; i < 5; ++i) {
    const auto copy_start = Clock::now();
    for (const char* name : kFontFiles)
      fs::copy_file(out / name, copy / name, fs::copy_options::overwrite_existing);
    copies.push_back(Seconds(copy_start));
  }
  std::sort(copies.begin(), copies.end());
  const double reference = copies[copies.size() / 2];

  std::istringstream lines(text.str());
  for (std::string line; std::getline(lines, line);) std::printf("  (%s)\n", line.c_str());
  std::printf(
      "fontgen, the three font files (%ju bytes): %.2f s; copying them: %.2f ms; ratio %.0f\n",
      bytes, run, reference * 1e3, run / reference);
  std::printf("RESULT\tfontgen, 3 font files\t%.2f s\t%.2f ms (copy)\t%.0f\t-\n", run,
              reference * 1e3, run / reference);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fontgen_bench FONTGEN_PROGRAM\n");
    return 2;
  }
  std::string scratch = (fs::temp_directory_path() / "lumo-fontgen-bench-XXXXXX").string();
  if (!mkdtemp(&scratch[0])) {
    std::fprintf(stderr, "fontgen_bench: cannot make a scratch folder\n");
    return 1;
  }
  const int failed = Bench(argv[1], scratch);
  std::error_code error;
  fs::remove_all(scratch, error);
  return failed;
}
