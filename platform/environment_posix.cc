// Linux side of host.h: this process's command line, joined by the Windows rules as the
// tools read it, and its environment.
#include <stdlib.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "base/command_line.h"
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
std::string HandOffUnsafeCharacters() { return ":"; }

char SearchPathSeparator() { return ':'; }

unsigned long long Milliseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<unsigned long long>(now.tv_sec) * 1000 +
         static_cast<unsigned long long>(now.tv_nsec / 1000000);
}

std::string CurrentFolder() {
  std::vector<char> buffer(4096);
  return getcwd(buffer.data(), buffer.size()) ? buffer.data() : std::string();
}

std::string UserLogFolder() {
  // A relative XDG_STATE_HOME is invalid and ignored, as the base-directory rules say.
  const std::string state = GetEnvironment("XDG_STATE_HOME");
  if (!state.empty() && state[0] == '/') return state + "/lumoblock";
  const std::string home = GetEnvironment("HOME");
  if (home.empty()) return std::string();
  return home + "/.local/state/lumoblock";
}

std::string SystemDescription() {
  std::string text = "Linux";
  struct utsname name;
  if (uname(&name) == 0) text = std::string(name.sysname) + " " + name.release + " " + name.machine;
  // The locale the started programs run in (the tools' own texts are UTF-8 whatever it is).
  std::string locale = GetEnvironment("LC_ALL");
  if (locale.empty()) locale = GetEnvironment("LC_CTYPE");
  if (locale.empty()) locale = GetEnvironment("LANG");
  return text + ", " + (sizeof(void*) * 8 == 64 ? "64" : "32") + "-bit program, locale " +
         (locale.empty() ? "C" : locale);
}

}  // namespace host
