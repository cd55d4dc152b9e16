/*
 * Starts programs as child processes, collects what they print and how they end, and prepares the
 * folders they run in. Each start forks, points the child's standard streams at a pipe, a
 * pseudo-terminal or a file, and hands over to ExecIn, which never returns. Run and RunInTerminal
 * read until the output ends or a steady-clock deadline passes, then reap the child; Background
 * leaves the waiting to its caller. ToolFolder copies a dist folder into scratch space and starts
 * its programs through Run, with the platform deciding folder names and whether wine goes in
 * front.
 */
#include "harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace e2e {

const char* Name(Platform platform) { return platform == Platform::kLinux ? "linux" : "windows"; }

namespace {

// In a forked child: enters the folder, adds the variables and runs argv[0] found through
// PATH; 126 when the folder cannot be entered, 127 when the program cannot be run.
[[noreturn]] void ExecIn(const fs::path& folder, const std::vector<std::string>& argv,
                         const Environment& environment) {
  if (chdir(folder.c_str()) != 0) _exit(126);
  // putenv keeps the pointer instead of copying, which works because the strings live until exec
  // replaces the process. Set before execvp, a PATH entry also decides where argv[0] is found.
  for (const std::string& variable : environment) putenv(const_cast<char*>(variable.c_str()));
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  // Reached only when execvp fails; _exit skips the exit handlers and stream buffers inherited
  // from the test process.
  _exit(127);
}

}  // namespace

Outcome Run(const std::vector<std::string>& argv, const fs::path& folder,
            std::chrono::milliseconds limit, const Environment& environment) {
  Outcome outcome;
  int fds[2];
  // Close-on-exec drops the child's original pipe ends at exec, while the dup2 copies on 1 and 2
  // stay open.
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    // A group of its own lets kill(-pid) reach the program's children without hitting the test.
    setpgid(0, 0);
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    ExecIn(folder, argv, environment);
  }
  // While the parent held this write end, read would never report the end of the output.
  close(fds[1]);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  char chunk[65536];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      outcome.timed_out = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    // A time-out or an interrupted poll goes back to the top, where the clock decides.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t got = read(fds[0], chunk, sizeof chunk);
    if (got <= 0) break;  // every writer has closed: the program and its children are done
    outcome.output.append(chunk, static_cast<size_t>(got));
  }
  close(fds[0]);
  if (outcome.timed_out) kill(-pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  // A program ended by a signal keeps the default -1, as a timed-out one does.
  if (!outcome.timed_out && WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
  return outcome;
}

Outcome RunInTerminal(const std::vector<std::string>& argv, const fs::path& folder,
                      std::chrono::milliseconds limit, const Environment& environment,
                      const std::string& typed, const std::function<bool()>& typing_time) {
  Outcome outcome;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) throw std::runtime_error("forkpty");
  if (pid == 0) {
    ExecIn(folder, argv, environment);
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool typed_yet = typed.empty();
  char chunk[65536];
  for (;;) {
    if (std::chrono::steady_clock::now() >= deadline) {
      outcome.timed_out = true;
      break;
    }
    if (!typed_yet && (!typing_time || typing_time())) {
      typed_yet = write(master, typed.data(), typed.size()) == static_cast<ssize_t>(typed.size());
    }
    pollfd p{master, POLLIN, 0};
    // The short wait keeps typing_time and the deadline checked even while the program prints
    // nothing.
    if (poll(&p, 1, 20) <= 0) continue;
    const ssize_t got = read(master, chunk, sizeof chunk);
    if (got <= 0) break;  // EIO: every process of the terminal has closed it
    outcome.output.append(chunk, static_cast<size_t>(got));
  }
  if (outcome.timed_out) kill(-pid, SIGKILL);  // its session leads a group of its own
  int status = 0;
  waitpid(pid, &status, 0);
  // Closed only after the wait: closing the master hangs up the terminal, and the SIGHUP could
  // change how the program ends.
  close(master);
  if (!outcome.timed_out && WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

std::string WithoutCarriageReturns(const std::string& text) {
  std::string plain;
  // Only a CR directly before an LF goes: "a\r\nb\rc" becomes "a\nb\rc", and a CR at the very end
  // stays.
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) plain += text[i];
  return plain;
}

fs::path DistFolder(Platform platform) {
  const char* dist = std::getenv("LUMO_DIST");
  const fs::path root = dist ? fs::path(dist) : fs::path(LUMO_SOURCE_DIR) / "dist";
  // Only whether the variable is set counts, so an empty value selects the 32-bit folder too.
  if (platform == Platform::kWindows && std::getenv("LUMO_WINDOWS_X86"))
    return root / "windows-x86";
  return root / (platform == Platform::kLinux ? "linux-x86_64" : "windows-x86_64");
}

Background::Background(const std::vector<std::string>& argv, const fs::path& folder,
                       const fs::path& output)
    : output_(output) {
  // Emptied before the start, not by the child: a wait for the program's output must never
  // find what an earlier program wrote to the same file.
  WriteBytes(output, "");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    setpgid(0, 0);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT, 0644);
    // Both descriptors share one file offset, so output and errors follow each other instead of
    // overwriting.
    dup2(out, 1);
    dup2(out, 2);
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    ExecIn(folder, argv, {});
  }
  pid_ = pid;
}

Background::~Background() {
  // Wait sets pid_ to -1 once the child is reaped, so a number the system may have reused is not
  // signalled here.
  if (pid_ > 0) {
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::string Background::Output() const { return ReadBytes(output_); }

bool Background::WaitForOutput(const std::string& text, std::chrono::milliseconds limit) const {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    // The whole file is read again on each turn, so text that arrives in pieces is still found.
    if (Output().find(text) != std::string::npos) return true;
    usleep(10000);
  }
  return false;
}

int Background::Wait(std::chrono::milliseconds limit) {
  // After the first Wait the child is gone, and later calls return the stored status.
  if (pid_ <= 0) return status_;
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    if (std::chrono::steady_clock::now() >= end) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      status_ = -1;
      break;
    }
    usleep(10000);
  }
  pid_ = -1;
  return status_;
}

std::string PlatformPath(Platform platform, const fs::path& path) {
  if (platform == Platform::kLinux) return path.string();
  // Wine's Z: drive is the root folder, so /tmp/a becomes Z:\tmp\a; a relative path is first
  // resolved against the test's current folder.
  std::string windows = "Z:" + fs::absolute(path).string();
  for (char& c : windows)
    if (c == '/') c = '\\';
  return windows;
}

fs::path BuildFolder(Platform platform) {
  const char* build = std::getenv("LUMO_BUILD");
  const fs::path root = build ? fs::path(build) : fs::path(LUMO_SOURCE_DIR) / "build";
  return root / Name(platform);
}

ToolFolder::ToolFolder(Platform platform, const std::string& name)
    : platform_(platform), path_(root_.path() / name) {
  fs::create_directories(path_);
  // The target already exists, so the dist folder's contents land directly in path_, not in a
  // subfolder.
  fs::copy(DistFolder(platform), path_, fs::copy_options::recursive);
}

Outcome ToolFolder::RunProgram(const std::string& program, const std::vector<std::string>& args,
                               std::chrono::milliseconds limit,
                               const Environment& environment) const {
  std::vector<std::string> argv;
  if (platform_ == Platform::kWindows) {
    argv = {"wine", (path_ / (program + ".exe")).string()};
  } else {
    argv = {(path_ / program).string()};
  }
  argv.insert(argv.end(), args.begin(), args.end());
  return Run(argv, path_, limit, environment);
}

void ToolFolder::Write(const std::string& relative, const std::string& bytes) const {
  WriteBytes(path_ / relative, bytes);
}

std::string ToolFolder::Read(const std::string& relative) const {
  return ReadBytes(path_ / relative);
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace e2e
