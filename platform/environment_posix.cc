// Linux side of host.h: this process's command line, joined by the Windows rules as the
// tools read it, and its environment.
#include <stdlib.h>

#include <cstdlib>
#include <vector>

#include "core/command_line.h"
#include "platform/host.h"

namespace host {

std::string CommandLine() {
  std::string raw;
  if (!ReadFileBytes("/proc/self/cmdline", &raw)) return std::string();
  std::vector<std::string> args;
  size_t start = 0;
  while (start < raw.size()) {
    const size_t end = raw.find('\0', start);
    args.push_back(raw.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return JoinCommandLine(args);
}

std::string GetEnvironment(const std::string& name, bool* present) {
  const char* value = std::getenv(name.c_str());
  if (present) *present = value != nullptr;
  return value ? value : "";
}

bool SetEnvironment(const std::string& name, const std::string& value) {
  return setenv(name.c_str(), value.c_str(), 1) == 0;
}

std::string SearchPathVariable() { return "PATH"; }
char SearchPathSeparator() { return ':'; }

}  // namespace host
