// A child program for the step-runner tests. Runs its commands in order:
//   print TEXT   write TEXT to standard output      err TEXT   the same to standard error
//   out N        write N bytes of a-z to standard output, in large chunks
//   zero         write one zero byte                 sleep MS   wait
//   touch FILE   create FILE                         exit CODE  end with that status (decimal
//                                                               or 0x hexadecimal)
//   spawn ...    start another step_child with the remaining commands, give it 300 ms to
//                begin, and end
//   spawnhang ...  the same, then hang for a minute
//   env NAME     write the value of that environment variable to standard output
//   args         write every later argument as it arrived, each between [ and ], and end
//   stdin        read standard input to its end and write "stdin N" (N: the bytes read)
//   event H      Windows: write "set" when H (a number) is a signalled event this program
//                holds (inherited from its parent), else "not there"
//   crash        write to address 0 (an access violation; Linux: a segmentation fault)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <spawn.h>
#include <unistd.h>
extern char** environ;
#endif

namespace {

void Put(std::FILE* stream, const char* bytes, size_t count) {
  std::fwrite(bytes, 1, count, stream);
  std::fflush(stream);
}

// This program's own file, whatever name it was started by (the tools name it with ".exe",
// which a Linux file does not have).
std::string Self() {
#ifdef _WIN32
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, n);
#else
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
#endif
}

void Spawn(int argc, char** argv, int from) {
  const std::string self = Self();
#ifdef _WIN32
  std::string line = "\"" + self + "\"";
  for (int i = from; i < argc; ++i) line += std::string(" \"") + argv[i] + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                     &process)) {
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
#else
  std::vector<char*> args(static_cast<size_t>(argc - from + 2), nullptr);
  args[0] = const_cast<char*>(self.c_str());
  for (int i = from; i < argc; ++i) args[static_cast<size_t>(i - from + 1)] = argv[i];
  pid_t pid;
  posix_spawn(&pid, self.c_str(), nullptr, nullptr, args.data(), environ);
#endif
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // Bytes as given: no line-end translation, as a compiler's own output.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  for (int i = 1; i < argc; ++i) {
    const std::string command = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : "";
    if (command == "args") {
      for (int k = i + 1; k < argc; ++k) {
        Put(stdout, "[", 1);
        Put(stdout, argv[k], std::strlen(argv[k]));
        Put(stdout, "]", 1);
      }
      return 0;
    }
    if (command == "print") {
      Put(stdout, value, std::strlen(value)), ++i;
    } else if (command == "env") {
      const char* v = std::getenv(value);
      Put(stdout, v ? v : "", v ? std::strlen(v) : 0), ++i;
    } else if (command == "err") {
      Put(stderr, value, std::strlen(value)), ++i;
    } else if (command == "out") {
      long long left = std::atoll(value);
      ++i;
      std::string chunk(1 << 16, 'a');
      for (size_t k = 0; k < chunk.size(); ++k) chunk[k] = static_cast<char>('a' + k % 26);
      while (left > 0) {
        const size_t n = static_cast<size_t>(std::min<long long>(left, chunk.size()));
        Put(stdout, chunk.data(), n);
        left -= static_cast<long long>(n);
      }
    } else if (command == "stdin") {
      char chunk[4096];
      size_t total = 0, got;
      while ((got = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) total += got;
      const std::string said = "stdin " + std::to_string(total);
      Put(stdout, said.data(), said.size());
    } else if (command == "event") {
#ifdef _WIN32
      const HANDLE event =
          reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::strtoull(value, nullptr, 0)));
      const char* said = WaitForSingleObject(event, 0) == WAIT_OBJECT_0 ? "set" : "not there";
      Put(stdout, said, std::strlen(said));
#endif
      ++i;
    } else if (command == "crash") {
      // The address is read at run time, so that the compiler cannot know the write faults.
      volatile uintptr_t address = 0;
      *reinterpret_cast<volatile int*>(address) = 1;
    } else if (command == "zero") {
      Put(stdout, "", 1);
    } else if (command == "sleep") {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(value))), ++i;
    } else if (command == "touch") {
      if (std::FILE* f = std::fopen(value, "w")) std::fclose(f);
      ++i;
    } else if (command == "exit") {
      // Decimal or hexadecimal (0xC0000005), negative or not.
      return static_cast<int>(static_cast<unsigned int>(std::strtoll(value, nullptr, 0)));
    } else if (command == "spawn" || command == "spawnhang") {
      Spawn(argc, argv, i + 1);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      if (command == "spawnhang") std::this_thread::sleep_for(std::chrono::seconds(60));
      return 0;
    }
  }
  return 0;
}
