// Linux side of host.h: the tool folder, the desktop folder (XDG), the current folder, and
// the drives: the mount table's block devices, removable when sysfs says so.
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/host.h"
#include "platform/internal.h"

namespace host {

bool SetCurrentFolder(const std::string& path) { return chdir(NativePath(path).c_str()) == 0; }

std::string ProgramPath() {
  std::vector<char> buffer(PATH_MAX + 1);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < buffer.size()) {
      return std::string(buffer.data(), static_cast<size_t>(n));
    }
    buffer.resize(buffer.size() * 2);
  }
}

bool IsSeparator(char c) { return c == '/'; }

namespace {

// XDG_DESKTOP_DIR from the user-dirs file: a quoted value where "$HOME" may begin it.
std::string XdgDesktopSetting(const std::string& home) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string folder = config && *config == '/' ? config : home + "/.config";
  std::string text;
  if (!ReadFileBytes(folder + "/user-dirs.dirs", &text)) return std::string();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    const std::string key = "XDG_DESKTOP_DIR=\"";
    if (line.compare(0, key.size(), key) != 0) continue;
    const size_t close = line.find('"', key.size());
    if (close == std::string::npos) continue;
    std::string value = line.substr(key.size(), close - key.size());
    if (value.compare(0, 5, "$HOME") == 0) {
      value = home + value.substr(5);
    } else if (value.empty() || value[0] != '/') {
      continue;
    }
    return value;
  }
  return std::string();
}

std::string Trimmed(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

struct Mount {
  std::string device;
  std::string folder;
};

// Mount-table fields write blanks, tabs, line ends and backslashes as octal escapes.
std::string Unescaped(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '7') {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// The mounted file systems of block devices. LUMO_MOUNTS may name another table in the same
// format (tests use it as a fixture of removable drives).
std::vector<Mount> BlockDeviceMounts() {
  const char* table = std::getenv("LUMO_MOUNTS");
  std::string text;
  if (!ReadFileBytes(table && *table ? table : "/proc/self/mounts", &text)) return {};
  std::vector<Mount> mounts;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    const size_t blank2 = line.find(' ', blank + 1);
    Mount m{Unescaped(line.substr(0, blank)),
            Unescaped(line.substr(
                blank + 1, blank2 == std::string::npos ? std::string::npos : blank2 - blank - 1))};
    if (m.device.compare(0, 5, "/dev/") == 0 && !m.folder.empty()) mounts.push_back(m);
  }
  return mounts;
}

// A block device is removable when its disk says so in sysfs (a partition asks its disk).
// LUMO_SYSFS may name another sysfs root for tests.
bool IsRemovableDevice(const std::string& device) {
  char resolved[PATH_MAX];
  const std::string real = realpath(device.c_str(), resolved) ? resolved : device;
  const std::string name = real.substr(real.rfind('/') + 1);
  const char* sysfs_env = std::getenv("LUMO_SYSFS");
  const std::string sysfs = sysfs_env && *sysfs_env ? sysfs_env : "/sys";
  const std::string entry = sysfs + "/class/block/" + name;
  std::string flag;
  if (!ReadFileBytes(entry + "/removable", &flag)) {
    if (!realpath(entry.c_str(), resolved)) return false;
    const std::string disk = resolved;
    if (!ReadFileBytes(disk.substr(0, disk.rfind('/')) + "/removable", &flag)) return false;
  }
  return !flag.empty() && flag[0] == '1';
}

}  // namespace

std::string DesktopFolder() {
  const char* home_env = std::getenv("HOME");
  if (!home_env || !*home_env) return std::string();
  const std::string home = Trimmed(home_env);
  const std::string setting = XdgDesktopSetting(home);
  return Trimmed(setting.empty() ? home + "/Desktop" : setting);
}

// Linux names files in bytes: any name can be given to the programs.
bool FitsCodePage(Folder) { return true; }

std::vector<std::string> DriveRoots() {
  std::vector<std::string> roots;
  for (const Mount& m : BlockDeviceMounts()) roots.push_back(m.folder);
  return roots;
}

DriveKind KindOfDrive(const std::string& root) {
  const std::string path = NativePath(root);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return DriveKind::kNoRootDir;  // gone since the list
  for (const Mount& m : BlockDeviceMounts()) {
    if (m.folder != root) continue;
    // A mount point that is no folder (a file mounted over another, as containers do) or that
    // this user cannot list (another user's) is no drive for the image: passed over.
    if (!S_ISDIR(st.st_mode) || access(path.c_str(), R_OK | W_OK | X_OK) != 0)
      return DriveKind::kOther;
    return IsRemovableDevice(m.device) ? DriveKind::kRemovable : DriveKind::kOther;
  }
  return DriveKind::kNoRootDir;  // unmounted since the list was taken
}

}  // namespace host
