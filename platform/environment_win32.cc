// Windows side of host.h: this process's command line as it received it, and its environment.
#include <shlobj.h>
#include <windows.h>

#include <string>

#include <vector>

#include "platform/host.h"

namespace host {

std::string CommandLine() { return GetCommandLineA(); }

std::string GetEnvironment(const std::string& name, bool* present) {
  std::vector<char> value(32768, '\0');  // the longest value one variable can hold
  const DWORD n =
      GetEnvironmentVariableA(name.c_str(), value.data(), static_cast<DWORD>(value.size()));
  // A return of 0 alone does not mean the variable is missing, since one set to an empty value
  // gives 0 too; the error code decides.
  if (present) *present = n > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
  // For a value too long for the buffer, n is the size needed, not a count of copied characters,
  // so nothing in the buffer may be used.
  if (n == 0 || n >= value.size()) return std::string();
  return std::string(value.data(), n);
}

// c_str() is never null, so an empty value is passed as an empty string and not as a request to
// delete the variable.
bool SetEnvironment(const std::string& name, const std::string& value) {
  return SetEnvironmentVariableA(name.c_str(), value.c_str()) != 0;
}

std::string SearchPathVariable() { return "path"; }
std::string HandOffUnsafeCharacters() { return "%;"; }

char SearchPathSeparator() { return ';'; }

// Counted from system start, so only differences mean anything; 64 bits avoid the 32-bit counter's
// wrap after about 49.7 days.
unsigned long long Milliseconds() { return GetTickCount64(); }

std::string CurrentFolder() {
  char buffer[MAX_PATH + 1] = {};
  const DWORD n = GetCurrentDirectoryA(sizeof buffer, buffer);
  // On success n leaves out the closing zero; a folder too long for the buffer gives the larger
  // size needed, and the result is empty.
  return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

std::string UserLogFolder() {
  char folder[MAX_PATH + 1] = {};
  // FALSE: the folder is looked up, not created.
  if (!SHGetSpecialFolderPathA(nullptr, folder, CSIDL_LOCAL_APPDATA, FALSE)) return std::string();
  return std::string(folder) + "\\LumoBlock\\logs";
}

std::string SystemDescription() {
  // GetVersionEx answers what the manifest declares; the kernel's own call tells the truth.
  struct Version {
    // The system call fills this by layout, so the order and widths of the fields must stay.
    ULONG size, major, minor, build, platform;
    WCHAR service_pack[128];
  } version{};
  // The call reads the size to learn which structure it was given, so it is set first.
  version.size = sizeof version;
  using GetVersionCall = LONG(WINAPI*)(Version*);
  using Wow64Call = BOOL(WINAPI*)(HANDLE, BOOL*);
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  const auto get_version = ntdll ? reinterpret_cast<GetVersionCall>(reinterpret_cast<void*>(
                                       GetProcAddress(ntdll, "RtlGetVersion")))
                                 : nullptr;
  std::string text = "Windows";
  // Zero is success here, unlike the BOOL calls.
  if (get_version && get_version(&version) == 0) {
    text += " " + std::to_string(version.major) + "." + std::to_string(version.minor) + " build " +
            std::to_string(version.build);
  }
  // Stays FALSE if the lookup or the call fails, which leaves the plain 32-bit wording.
  BOOL wow64 = FALSE;
  const auto is_wow64 = reinterpret_cast<Wow64Call>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "IsWow64Process")));
  if (is_wow64) is_wow64(GetCurrentProcess(), &wow64);
  text += sizeof(void*) == 8 ? ", 64-bit program"
          : wow64            ? ", 32-bit program on 64-bit Windows"
                             : ", 32-bit program";
  return text + ", code page " + std::to_string(GetACP());
}

}  // namespace host
