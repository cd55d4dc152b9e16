// Linux side of the hand-offs of process.h: a file started with its parameters sharing the
// terminal and waited for, and a program started hidden in a session of its own.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/host.h"
#include "platform/internal.h"
#include "platform/process.h"

extern char** environ;

namespace process {

ending::Ending ShellRunAndWait(const std::string& file, const char*,
                               const std::string& parameters) {
  ending::Ending failed = ending::Of(ending::What::kHandOffNotStarted);
  failed.program = file;
  std::vector<std::string> args = NativeArguments("x " + parameters);
  args[0] = host::NativePath(file);
  const std::string program =
      FindProgram(args[0].find('/') == std::string::npos ? "./" + args[0] : args[0]);
  if (program.empty()) {
    failed.detail = "not found";
    return failed;
  }
  args[0] = ArgumentZero(args[0], program);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(&arg[0]);
  argv.push_back(nullptr);
  pid_t pid;
  // Visible: the started program shares this terminal.
  const int spawned = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (spawned != 0) {
    failed.detail = program + ": " + std::strerror(spawned);
    return failed;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ending::Ending ran;
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return ran;
}

bool StartHidden(const std::string& command_line) {
  std::vector<std::string> args = NativeArguments(command_line);
  if (args.empty()) return false;
  const std::string program = FindProgram(args[0]);
  if (program.empty()) return false;
  args[0] = ArgumentZero(args[0], program);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(&arg[0]);
  argv.push_back(nullptr);
  // Like a hidden Windows program that inherits no handles: nothing of ours is passed on,
  // so whoever reads this tool's output sees its end when the tool ends.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd < 3; ++fd)
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid;
  const int spawned =
      posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0;
}

}  // namespace process
