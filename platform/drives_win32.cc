// Windows side of host.h: the tool folder, the desktop folder, the current folder and the
// drives the system lists.
#include <shlobj.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/drives_win32.h"
#include "platform/host.h"
#include "platform/internal.h"
#include "platform/win32_text.h"

namespace drives_win32 {

DriveCalls& Calls() {
  static DriveCalls calls{GetDriveTypeA, GetVolumeInformationA, GetShortPathNameW};
  return calls;
}

namespace {

// The text in the system's code page; false when a character does not fit (no best fit: a
// look-alike would name another file).
bool Fits(const std::wstring& wide, std::string* ansi) {
  *ansi = NarrowFrom(wide, CP_ACP);
  if (GetACP() == CP_UTF8 || wide.empty()) return true;
  BOOL used_default = FALSE;
  const int n =
      WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                          nullptr, 0, nullptr, &used_default);
  return n > 0 && !used_default;
}

}  // namespace

bool InCodePage(const std::wstring& wide, std::string* ansi) {
  if (Fits(wide, ansi)) return true;
  const DWORD n = Calls().short_path(wide.c_str(), nullptr, 0);
  if (n == 0) return false;
  std::wstring short_form(n, L'\0');
  const DWORD got = Calls().short_path(wide.c_str(), &short_form[0], n);
  if (got == 0 || got >= n) return false;
  short_form.resize(got);
  std::string fitting;
  if (!Fits(short_form, &fitting)) return false;
  *ansi = fitting;
  return true;
}

}  // namespace drives_win32

namespace host {

bool SetCurrentFolder(const std::string& path) { return SetCurrentDirectoryA(path.c_str()) != 0; }

namespace {

// The running program's own path, from the wide call; empty when it cannot be found.
std::wstring WideProgramPath() {
  // The module path may be longer than MAX_PATH; grow until it fits.
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::wstring();
    if (n < buffer.size()) return std::wstring(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

// The program's path as the ANSI calls take it: its folder in the system's code page, by its
// short form where a character of its name does not fit (false when neither fits).
bool AnsiProgramPath(std::string* path) {
  const std::wstring wide = WideProgramPath();
  const size_t slash = wide.find_last_of(L"\\/");
  if (slash == std::wstring::npos) {
    *path = NarrowFrom(wide, CP_ACP);
    return true;
  }
  const bool fits = drives_win32::InCodePage(wide.substr(0, slash + 1), path);
  *path += NarrowFrom(wide.substr(slash + 1), CP_ACP);
  return fits;
}

bool AnsiDesktopFolder(std::string* folder) {
  wchar_t wide[MAX_PATH + 1] = {};
  folder->clear();
  if (!SHGetSpecialFolderPathW(nullptr, wide, CSIDL_DESKTOPDIRECTORY, FALSE)) return true;
  return drives_win32::InCodePage(wide, folder);
}

}  // namespace

std::string ProgramPath() {
  std::string path;
  AnsiProgramPath(&path);
  return path;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string DesktopFolder() {
  std::string folder;
  AnsiDesktopFolder(&folder);
  return folder;
}

bool FitsCodePage(Folder folder) {
  std::string ignored;
  return folder == Folder::kTool ? AnsiProgramPath(&ignored) : AnsiDesktopFolder(&ignored);
}

std::vector<std::string> DriveRoots() {
  const DWORD length = GetLogicalDriveStringsA(0, nullptr);
  std::vector<char> buffer(length + 2, '\0');
  const DWORD written = GetLogicalDriveStringsA(static_cast<DWORD>(buffer.size()), buffer.data());
  std::vector<std::string> roots;
  if (written == 0 || written >= buffer.size()) return roots;
  for (const char* p = buffer.data(); *p; p += std::strlen(p) + 1) roots.push_back(p);
  return roots;
}

DriveKind KindOfDrive(const std::string& root) {
  switch (drives_win32::Calls().drive_type(root.c_str())) {
    case DRIVE_NO_ROOT_DIR:
      return DriveKind::kNoRootDir;
    case DRIVE_REMOVABLE: {
      // The medium is asked for without Windows' own "no disk" box.
      const UINT mode = SetErrorMode(SEM_FAILCRITICALERRORS);
      const BOOL ready = drives_win32::Calls().volume_information(root.c_str(), nullptr, 0, nullptr,
                                                                  nullptr, nullptr, nullptr, 0);
      SetErrorMode(mode);
      return ready ? DriveKind::kRemovable : DriveKind::kRemovableWithoutMedium;
    }
    default:
      return DriveKind::kOther;
  }
}

}  // namespace host
