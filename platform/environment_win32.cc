// Windows side of host.h: this process's command line as it received it, and its environment.
#include <windows.h>

#include <vector>

#include "platform/host.h"

namespace host {

std::string CommandLine() { return GetCommandLineA(); }

std::string GetEnvironment(const std::string& name, bool* present) {
  std::vector<char> value(32768, '\0');  // the longest value one variable can hold
  const DWORD n =
      GetEnvironmentVariableA(name.c_str(), value.data(), static_cast<DWORD>(value.size()));
  if (present) *present = n > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
  if (n == 0 || n >= value.size()) return std::string();
  return std::string(value.data(), n);
}

bool SetEnvironment(const std::string& name, const std::string& value) {
  return SetEnvironmentVariableA(name.c_str(), value.c_str()) != 0;
}

std::string SearchPathVariable() { return "path"; }
char SearchPathSeparator() { return ';'; }

}  // namespace host
