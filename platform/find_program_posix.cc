// Linux program lookup and argument vectors for the platform files.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "base/command_line.h"
#include "platform/internal.h"

namespace {

// Looks a program up and shapes its arguments. FindProgram returns the first candidate that passes
// this check, or an empty text. A folder can pass access with X_OK too, so the regular-file test
// keeps it out. The other two functions work on texts alone.
bool IsExecutable(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

namespace process {

std::string FindProgram(const std::string& name) {
  std::vector<std::string> candidates{name};
  // For isp.exe the candidates are isp.exe, then isp; a bare .exe is never cut to an empty name.
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0)
    candidates.push_back(name.substr(0, name.size() - 4));
  for (const std::string& candidate : candidates) {
    if (candidate.find('/') != std::string::npos) {
      if (IsExecutable(candidate)) return candidate;
      continue;
    }
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    size_t start = 0;
    for (;;) {
      const size_t end = dirs.find(':', start);
      std::string dir = dirs.substr(start, end == std::string::npos ? end : end - start);
      // An empty entry, as in /bin::/usr/bin or with PATH unset, means the current folder.
      if (dir.empty()) dir = ".";
      const std::string full = dir + "/" + candidate;
      if (IsExecutable(full)) return full;
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  return std::string();
}

std::vector<std::string> NativeArguments(const std::string& command_line) {
  // Splitting comes first, so that SplitCommandLine sees the backslashes as given.
  std::vector<std::string> args = SplitCommandLine(command_line);
  for (std::string& arg : args)
    for (char& c : arg)
      if (c == '\\') c = '/';
  return args;
}

std::string ArgumentZero(const std::string& given, const std::string& found) {
  const auto exe = [](const std::string& name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0;
  };
  // Given isp.exe and found /opt/isp, the result is isp.
  return exe(given) && !exe(found) ? given.substr(0, given.size() - 4) : given;
}

}  // namespace process
