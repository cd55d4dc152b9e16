// Linux side of the step runner: posix_spawn into a process group of its own, which a watcher
// ends should the tool die, output through a pipe per step drained by a reader thread into the
// run's capture.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/internal.h"
#include "platform/process.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Reads the pipe until every writer has closed it, or until told to stop.
class Drain {
 public:
  Drain(int fd, process::OutputSink* capture)
      : fd_(fd), capture_(capture), thread_([this] { Loop(); }) {}
  ~Drain() {
    stop_ = true;
    thread_.join();
    close(fd_);
  }
  // Waits until end of file or the deadline; true at end of file.
  bool WaitForEnd(Clock::time_point deadline) {
    std::unique_lock<std::mutex> guard(lock_);
    return ended_cv_.wait_until(guard, deadline, [this] { return ended_; });
  }

 private:
  void Loop() {
    char chunk[65536];
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      const int ready = poll(&p, 1, 50);
      if (ready < 0 && errno != EINTR) break;
      if (ready <= 0) continue;
      const ssize_t got = read(fd_, chunk, sizeof chunk);
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (got <= 0) break;
      capture_->Append(chunk, static_cast<size_t>(got));
    }
    std::lock_guard<std::mutex> guard(lock_);
    ended_ = true;
    ended_cv_.notify_all();
  }

  int fd_;
  process::OutputSink* capture_;
  std::atomic<bool> stop_{false};
  std::mutex lock_;
  std::condition_variable ended_cv_;
  bool ended_ = false;
  std::thread thread_;
};

// The run's watcher: a copy of this process, forked at the first step into a process group of
// its own, that holds the read end of a pipe whose write end only the tool holds. The tool
// tells it the process group of each step as the step starts, and 0 when the step is over.
// When the tool ends in any way (kill -9 too) the pipe closes, and the watcher ends the group
// of the step that was running, the child's own children included (the compiler's cc1, as and
// linker), then itself. One fork a run, and two small writes a step. Only async-signal-safe
// calls run in the fork, as in any fork of a threaded process.
[[noreturn]] void Watch(int lifeline, int highest_fd) {
  setpgid(0, 0);
  // The terminal's and the host's signals are the tool's to act on: the watcher outlives them.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  for (const int signal : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE})
    sigaction(signal, &ignore, nullptr);
  // Nothing of the tool's stays open but the lifeline: neither a step's output pipe nor the
  // tool's own output, which the host reads to its end.
  bool closed = false;
#ifdef SYS_close_range
  closed = (lifeline == 0 || syscall(SYS_close_range, 0u, lifeline - 1u, 0u) == 0) &&
           syscall(SYS_close_range, lifeline + 1u, ~0u, 0u) == 0;
#endif
  if (!closed)
    for (int fd = 0; fd <= highest_fd; ++fd)
      if (fd != lifeline) close(fd);
  pid_t group = 0;
  for (;;) {
    pid_t told;
    const ssize_t n = read(lifeline, &told, sizeof told);
    if (n == static_cast<ssize_t>(sizeof told)) {
      group = told;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // the tool is gone
    }
  }
  if (group > 0) kill(-group, SIGKILL);
  _exit(0);
}

// The write end of the watcher's pipe, the watcher started at the first call; -1 when it could
// not be started (the steps then run unwatched, as a system without fork would run them). A
// fork of the tool (a test's) starts a watcher of its own. Steps run one at a time.
int Watcher() {
  static int write_end = -1;
  static pid_t owner = 0;
  if (owner == getpid()) return write_end;
  if (write_end >= 0) close(write_end);  // the watcher of the process this one was forked from
  owner = getpid();
  write_end = -1;
  rlimit limit{};
  const int highest_fd = getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY
                             ? 65535
                             : static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 1 << 20)) - 1;
  int lifeline[2];
  if (pipe2(lifeline, O_CLOEXEC) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) Watch(lifeline[0], highest_fd);
  close(lifeline[0]);
  if (pid < 0) {
    close(lifeline[1]);
    return -1;
  }
  write_end = lifeline[1];
  return write_end;
}

// Tells the watcher which group to end should the tool end now (0: none).
void TellWatcher(pid_t group) {
  const int fd = Watcher();
  if (fd < 0) return;
  while (write(fd, &group, sizeof group) < 0 && errno == EINTR) {
  }
}

}  // namespace

namespace process {

volatile std::sig_atomic_t g_interrupted = 0;

ending::Ending RunChild(const std::string& command_line, unsigned long limit_ms,
                        OutputSink* capture) {
  ending::Ending outcome = ending::Of(ending::What::kCannotStart);
  std::vector<std::string> args = NativeArguments(command_line);
  if (args.empty()) return outcome;
  const std::string program = FindProgram(args[0]);
  if (program.empty()) {
    outcome.detail = "not found";
    return outcome;
  }
  args[0] = ArgumentZero(args[0], program);

  Watcher();  // started before the step's pipe exists, so that it never holds that
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    outcome.detail = std::string("pipe: ") + std::strerror(errno);
    return outcome;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(&arg[0]);
  argv.push_back(nullptr);
  pid_t pid;
  const int spawned =
      posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    outcome.detail = program + ": " + std::strerror(spawned);
    return outcome;
  }

  TellWatcher(pid);

  const auto deadline = limit_ms == kInfinite ? Clock::time_point::max()
                                              : Clock::now() + std::chrono::milliseconds(limit_ms);
  int status = 0;
  {
    Drain drain(fds[0], capture);
    // The child is looked at without being reaped, so that its process group stays reserved
    // until the stragglers in it are ended. The child usually closes its output as it ends;
    // a process it started may keep the output open past its end, and does not hold the step.
    // The end of the output wakes the wait at once, and the pauses start short again from
    // there: the child's end follows the end of its output within microseconds.
    constexpr auto kFirstPause = std::chrono::microseconds(50);
    bool ended = false;
    bool output_ended = false;
    for (auto pause = kFirstPause;;) {
      siginfo_t info{};
      const int checked = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
      if ((checked == 0 && info.si_pid == pid) || (checked < 0 && errno != EINTR)) {
        ended = true;
        break;
      }
      if (Clock::now() >= deadline || g_interrupted) break;
      if (output_ended) {
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - Clock::now()));
      } else if (drain.WaitForEnd(std::min(deadline, Clock::now() + pause))) {
        output_ended = true;
        pause = kFirstPause;
        continue;
      }
      pause = std::min(pause * 2, std::chrono::microseconds(5000));
    }
    const bool closed = !ended && g_interrupted;
    outcome = ending::Of(ended    ? ending::What::kOk
                         : closed ? ending::What::kClosed
                                  : ending::What::kTimedOut);
    if (!ended && !closed) outcome.limit_ms = limit_ms;
    if (closed) outcome.status = g_interrupted;  // the signal that closed the tool
    // Whatever the child started ends with its step; past its limit, the child too.
    kill(-pid, SIGKILL);
    // Before the child is reaped, which frees its group's number for another process.
    TellWatcher(0);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    drain.WaitForEnd(Clock::now() + std::chrono::milliseconds(kDrainAfterEndMs));
  }
  if (outcome.ok()) {
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (code != 0) {
      outcome.what = ending::What::kFailed;
      outcome.status = code;
    }
  }
  return outcome;
}

}  // namespace process
