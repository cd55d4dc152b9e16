// A stand-in for the programs the tools start (compiler, converter, ISP program). It records
// how it was started and then does what the test planned for its step.
//
// Each start appends one line to the file named by RECORDER_LOG:
//   step TAB current folder TAB command line
// where step is compile, link, convert, isp, merge or download (told by the program's name
// and arguments: sdcc and a compiler with -c compile, makebin and objcopy convert, a batch
// file or a program named merge merges, a program named download downloads), and the
// command line is, on Windows, GetCommandLineA() byte for byte, and elsewhere the arguments
// joined by the byte 0x1F. Then TAB and what the step found:
//   isp       the size of ch57x\download.bin (-1: none)
//   download  "firmware=SIZE port=STATE": the size of asr-mcu\Firmware_1.0.0_.bin (-1: none)
//             and whether the port after -n opens exclusively now (free, busy, missing)
//   others    nothing
// and, when RECORDER_ENV names a variable, TAB and its value as the step sees it.
//
// The merge step waits 300 ms, then writes asr-mcu\Firmware_1.0.0_.bin (64 bytes), so a
// download step that sees the file saw a merge that had ended.
//
// The download step takes the plan "download=sleep:MS": it then waits MS milliseconds before it
// returns and writes the empty file download.done into its current folder, which says that it
// ran to its end.
//
// RECORDER_PLAN holds "step=action" entries separated by commas; a step not named acts "ok":
//   ok[:N]       writes the step's output (N bytes, default 64) and exits 0; a file it
//                cannot write is an error on standard error and status 1. makebin, as
//                makebin -s 65536 does, fills its image up to 65536 bytes with 0xFF
//   short:N      writes N bytes of the output and no more, and exits 0: what a converter
//                does on a full disk
//   warn         prints a warning on standard error, then as ok
//   fail         prints an error on standard error, writes nothing, exits 1
//   fail-leave   prints an error, writes the output anyway, exits 1
//   silent       writes nothing, prints nothing, exits 1
//   nooutput     prints nothing, writes nothing, exits 0
//   hang         sleeps for a minute (the runner must end it)
//   sleep:MS     sleeps MS milliseconds, then as ok
//   crash        writes to address 0 (an access violation; Linux: a segmentation fault)
//   flood:MB     writes MB megabytes to standard output, then as ok
//   unplug       removes the folder named by RECORDER_UNPLUG, then as ok
//   hang (isp)   the ISP program waits a minute, as one waits for the board's key
//   replay       writes the bytes of the file named by RECORDER_REPLAY to standard error as
//                they stand (what a real compiler printed), writes nothing, exits 1
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string CommandLine(int argc, char** argv) {
#ifdef _WIN32
  (void)argc;
  (void)argv;
  return GetCommandLineA();
#else
  std::string line;
  for (int i = 0; i < argc; ++i) {
    if (i) line += '\x1f';
    line += argv[i];
  }
  return line;
#endif
}

std::string StepOf(const std::string& program, const std::vector<std::string>& args) {
  if (program.find(".bat") != std::string::npos) return "merge";
  if (program.find("merge") != std::string::npos) return "merge";
  if (program.find("download") != std::string::npos) return "download";
  if (program.find("objcopy") != std::string::npos) return "convert";
  if (program.find("makebin") != std::string::npos) return "convert";
  if (program.find("sdcc") != std::string::npos) return "compile";
  if (program.find("isp") != std::string::npos) return "isp";
  for (const std::string& a : args)
    if (a == "-c") return "compile";
  return "link";
}

std::string ActionOf(const std::string& step) {
  const std::string plan = "," + Env("RECORDER_PLAN") + ",";
  const size_t at = plan.find("," + step + "=");
  if (at == std::string::npos) return "ok";
  const size_t start = at + step.size() + 2;
  return plan.substr(start, plan.find(',', start) - start);
}

// The file the step leaves: after -o (in a folder named there, main.ihx as SDCC writes it),
// or the last argument of a conversion.
std::string OutputOf(const std::string& step, const std::vector<std::string>& args) {
  if (step == "convert") return args.empty() ? "" : args.back();
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] != "-o") continue;
    const std::string& out = args[i + 1];
    if (!out.empty() && (out.back() == '\\' || out.back() == '/')) return out + "main.ihx";
    return out;
  }
  return "";
}

// False when the file could not be written whole (a full disk, a read-only folder). After the
// size bytes, 0xFF up to filled_to.
bool WriteOutput(const std::string& path, long size, long filled_to = 0) {
  if (path.empty()) return true;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = true;
  for (long i = 0; i < size && ok; ++i)
    ok = std::fputc(static_cast<int>((i * 7 + 1) & 0xFF), f) != EOF;
  for (long i = size; i < filled_to && ok; ++i) ok = std::fputc(0xFF, f) != EOF;
  return std::fclose(f) == 0 && ok;
}

long long SizeOf(const fs::path& file) {
  std::error_code error;
  const auto size = fs::file_size(file, error);
  return error ? -1 : static_cast<long long>(size);
}

// Whether the port could be had for this program alone right now.
std::string PortState(const std::string& name) {
#ifdef _WIN32
  const std::string device = "\\\\.\\" + name;
  HANDLE h = CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND ? "missing" : "busy";
  CloseHandle(h);
  return "free";
#else
  const int fd = open(("ports/" + name).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? "missing" : "busy";
  const bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return locked ? "free" : "busy";
#endif
}

}  // namespace

int main(int argc, char** argv) {
  std::string program = fs::path(argv[0]).filename().string();
  std::vector<std::string> args(argv + 1, argv + argc);
  const std::string step = StepOf(program, args);

  std::string line = step + '\t' + fs::current_path().string() + '\t' + CommandLine(argc, argv);
  std::string found;
  if (step == "isp") found = std::to_string(SizeOf(fs::path("ch57x") / "download.bin"));
  if (step == "download") {
    std::string port;
    for (size_t i = 0; i + 1 < args.size(); ++i)
      if (args[i] == "-n") port = args[i + 1];
    found = "firmware=" + std::to_string(SizeOf(fs::path("asr-mcu") / "Firmware_1.0.0_.bin")) +
            " port=" + PortState(port);
  }
  if (!found.empty() || !Env("RECORDER_ENV").empty()) line += '\t' + found;
  if (!Env("RECORDER_ENV").empty()) line += '\t' + Env(Env("RECORDER_ENV").c_str());
  line += '\n';
  if (std::FILE* log = std::fopen(Env("RECORDER_LOG").c_str(), "ab")) {
    std::fwrite(line.data(), 1, line.size(), log);
    std::fclose(log);
  }
  // An ISP program that waits for the board's key, for as long as a test lets it.
  if (step == "isp" && ActionOf(step) == "hang")
    std::this_thread::sleep_for(std::chrono::seconds(60));
  if (step == "download" && ActionOf(step).rfind("sleep:", 0) == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(ActionOf(step).c_str() + 6)));
    WriteOutput("download.done", 0);
  }
  if (step == "isp" || step == "download") return 0;
  if (step == "merge") {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    WriteOutput((fs::path("asr-mcu") / "Firmware_1.0.0_.bin").string(), 64);
    return 0;
  }

  std::string action = ActionOf(step);
  std::string value;
  const size_t colon = action.find(':');
  if (colon != std::string::npos) {
    value = action.substr(colon + 1);
    action.resize(colon);
  }
  const std::string output = OutputOf(step, args);
  long size =
      (action == "ok" || action == "short") && !value.empty() ? std::atol(value.c_str()) : 64;
  // makebin -s 65536 writes exactly that many bytes, 0xFF wherever the HEX file sets nothing.
  const long filled_to = program.find("makebin") != std::string::npos ? 65536 : 0;
  if (action == "short") return WriteOutput(output, size) ? 0 : 1;

  if (action == "hang") {
    std::this_thread::sleep_for(std::chrono::seconds(60));
    WriteOutput(output, size, filled_to);
    return 0;
  }
  if (action == "crash") {
    // The address is read at run time, so that the compiler cannot know the write faults.
    volatile uintptr_t address = 0;
    *reinterpret_cast<volatile int*>(address) = 1;
    return 0;
  }
  if (action == "sleep") {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(value.c_str())));
  }
  if (action == "fail" || action == "fail-leave") {
    std::fprintf(stderr, "%s: error: planned failure of the %s step\n", program.c_str(),
                 step.c_str());
    if (action == "fail-leave") WriteOutput(output, size, filled_to);
    return 1;
  }
  if (action == "replay") {
    if (std::FILE* words = std::fopen(Env("RECORDER_REPLAY").c_str(), "rb")) {
      char chunk[4096];
      size_t got;
      while ((got = std::fread(chunk, 1, sizeof chunk, words)) > 0)
        std::fwrite(chunk, 1, got, stderr);
      std::fclose(words);
    }
    return 1;
  }
  if (action == "silent") return 1;
  if (action == "nooutput") return 0;
  if (action == "warn")
    std::fprintf(stderr, "%s: warning: planned warning of the %s step\n", program.c_str(),
                 step.c_str());
  if (action == "flood") {
    const std::string chunk(1 << 20, 'x');
    for (long i = 0; i < std::atol(value.c_str()); ++i)
      std::fwrite(chunk.data(), 1, chunk.size(), stdout);
    std::fflush(stdout);
  }
  if (action == "unplug") {
    std::error_code ignored;
    fs::remove_all(Env("RECORDER_UNPLUG"), ignored);
  }
  // As a real tool does: a file it cannot write is an error.
  if (!WriteOutput(output, size, filled_to)) {
    std::fprintf(stderr, "%s: error: cannot write %s\n", program.c_str(), output.c_str());
    return 1;
  }
  return 0;
}
