// Running the built programs as the host does: from a fresh tool folder as current folder,
// the Windows programs under Wine (WINEPREFIX and a running wineserver come from
// scripts/test), with their output captured and a time limit.
#ifndef LUMO_TESTS_E2E_HARNESS_H_
#define LUMO_TESTS_E2E_HARNESS_H_

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/test_util.h"

namespace e2e {

enum class Platform { kLinux, kWindows };
inline constexpr Platform kPlatforms[] = {Platform::kLinux, Platform::kWindows};
const char* Name(Platform platform);

struct Outcome {
  int status = -1;         // exit status; -1 when killed or not started
  bool timed_out = false;  // killed at the limit, with every process it started
  std::string output;      // standard output and standard error together
  int signal = 0;          // the signal that ended it, when one did (RunInTerminal)
};

// Variables added to the environment of a run, as NAME=value.
using Environment = std::vector<std::string>;

// Runs argv[0] (found through PATH) in folder.
Outcome Run(const std::vector<std::string>& argv, const std::filesystem::path& folder,
            std::chrono::milliseconds limit = std::chrono::seconds(60),
            const Environment& environment = {});

// Runs argv[0] in folder as from a terminal window: a pseudo-terminal is its controlling
// terminal and its standard input, output and error (so output has the terminal's CR LF line
// ends). Once typing_time() says so (asked every 20 ms), typed goes into the terminal as keys
// ("\x03" is Ctrl+C).
Outcome RunInTerminal(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                      std::chrono::milliseconds limit, const Environment& environment,
                      const std::string& typed = "",
                      const std::function<bool()>& typing_time = nullptr);

// A program running beside the test (a board simulator), its standard output and error
// into a file. Ended with its process group when the object goes.
class Background {
 public:
  Background(const std::vector<std::string>& argv, const std::filesystem::path& folder,
             const std::filesystem::path& output);
  ~Background();
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  // True once the output holds the text.
  bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit) const;
  // The exit status; -1 when it had to be killed at the limit.
  int Wait(std::chrono::milliseconds limit);
  std::string Output() const;

 private:
  int pid_ = -1;
  int status_ = -1;
  std::filesystem::path output_;
};

// The path as the platform's programs name it: under Wine "Z:" and backslashes.
std::string PlatformPath(Platform platform, const std::filesystem::path& path);
// The longest path the platform's tools open (Windows: 259 characters; Linux: 4095 bytes).
inline size_t LongestPath(Platform platform) { return platform == Platform::kWindows ? 259 : 4095; }

// The build folder of the platform's programs (build/linux, build/windows); LUMO_BUILD may
// name the parent.
std::filesystem::path BuildFolder(Platform platform);

// A whole file's bytes, empty when it cannot be read.
std::string ReadBytes(const std::filesystem::path& path);
// Replaces the file with the bytes, making its folder first.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

// Console text with the Windows line ends made plain.
std::string WithoutCarriageReturns(const std::string& text);

// The tool folder that scripts/build filled for the platform; for Windows the 32-bit one
// (windows-x86) while the variable LUMO_WINDOWS_X86 is set.
std::filesystem::path DistFolder(Platform platform);

// Scratch folders are ScratchFolder of tests/support/test_util.h, made with a stem (and so not
// entered).

// A scratch tool folder: a copy of the platform's dist folder in a scratch folder of its own,
// removed again at the end of the test.
class ToolFolder {
 public:
  explicit ToolFolder(Platform platform, const std::string& name = "tools");
  ToolFolder(const ToolFolder&) = delete;
  ToolFolder& operator=(const ToolFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  Platform platform() const { return platform_; }

  // Runs one of the folder's programs ("lumoprep", no ending) with the folder as current folder.
  Outcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                     std::chrono::milliseconds limit = std::chrono::seconds(60),
                     const Environment& environment = {}) const;
  // The folder that holds the tool folder, removed with it; free for a test's own files.
  const std::filesystem::path& scratch() const { return root_.path(); }

  void Write(const std::string& relative, const std::string& bytes) const;
  std::string Read(const std::string& relative) const;

 private:
  Platform platform_;
  ScratchFolder root_{"lumo-e2e"};
  std::filesystem::path path_;
};

}  // namespace e2e

#endif  // LUMO_TESTS_E2E_HARNESS_H_
