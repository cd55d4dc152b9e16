// Windows side of host.h: the tool folder, the desktop folder, the current folder and the
// drives the system lists.
#include <shlobj.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/drives_win32.h"
#include "platform/host.h"

namespace drives_win32 {

DriveCalls& Calls() {
  static DriveCalls calls{GetDriveTypeA, GetVolumeInformationA};
  return calls;
}

}  // namespace drives_win32

namespace host {

bool SetCurrentFolder(const std::string& path) { return SetCurrentDirectoryA(path.c_str()) != 0; }

namespace {

// The running program's own path; empty when it cannot be found.
std::string ProgramPath() {
  // The module path may be longer than MAX_PATH; grow until it fits.
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::string();
    if (n < buffer.size()) {
      return std::string(buffer.data(), n);
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

std::string ToolFolder() {
  const std::string path = ProgramPath();
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ProgramFile() {
  const std::string path = ProgramPath();
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DesktopFolder() {
  char folder[MAX_PATH + 1] = {};
  if (!SHGetSpecialFolderPathA(nullptr, folder, CSIDL_DESKTOPDIRECTORY, FALSE))
    return std::string();
  return folder;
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
