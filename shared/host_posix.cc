// Linux side of host.h.
#include <fcntl.h>
#include <iconv.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "command_line.h"
#include "find_program.h"
#include "host.h"
#include "texts.h"
#include "utf8.h"

extern char** environ;

namespace host {

// Changes the separators only; letter case and everything else in the path stay as given.
std::string NativePath(const std::string& path) {
  std::string native = path;
  for (char& c : native)
    if (c == '\\') c = '/';
  return native;
}

namespace {

// GBK bytes of one BMP code point, or 0 when GBK has no such character. Each code point is
// asked of iconv once per process (the preparation runs on the tool's one thread).
uint16_t GbkOf(char32_t c) {
  // One slot per BMP code point: -1 is not asked yet, 0 is asked and absent from GBK. The caller
  // must keep c at or below 0xFFFF.
  static std::vector<int32_t> cache(0x10000, -1);
  static iconv_t cd = iconv_open("CP936", "UTF-32LE");
  if (cache[c] >= 0) return static_cast<uint16_t>(cache[c]);
  uint16_t result = 0;
  if (cd != reinterpret_cast<iconv_t>(-1)) {
    // The code point in little-endian order, its upper two bytes zero: U+4E2D goes in as 2D 4E 00
    // 00 and comes out as D6 D0, kept as 0xD6D0.
    char in[4] = {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF), 0, 0};
    char out[8];
    char* in_p = in;
    char* out_p = out;
    size_t in_left = sizeof in, out_left = sizeof out;
    // Puts the shared converter back in its initial state, so that an earlier failed call cannot
    // affect this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in_p, &in_left, &out_p, &out_left) != static_cast<size_t>(-1)) {
      const size_t n = sizeof out - out_left;
      if (n == 1) result = static_cast<unsigned char>(out[0]);
      if (n == 2)
        result = static_cast<uint16_t>(static_cast<unsigned char>(out[0]) << 8 |
                                       static_cast<unsigned char>(out[1]));
    }
  }
  cache[c] = result;
  return result;
}

}  // namespace

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return std::fopen(NativePath(path).c_str(), mode);
}

std::string Utf8ToGbk(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char32_t c : DecodeUtf8(utf8)) {
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    // The range check also guards the table in GbkOf, which has no slot above 0xFFFF.
    const bool convertible =
        c <= 0xFFFF && c != kReplacementCharacter && !(c >= 0xE000 && c <= 0xF8FF);
    const uint16_t gbk = convertible ? GbkOf(c) : 0;
    // 0 stands for no GBK character. A value above 0xFF is two bytes, lead byte first: 0xD6D0 is
    // written as D6, then D0.
    if (gbk == 0) {
      out += '?';
    } else if (gbk > 0xFF) {
      out += static_cast<char>(gbk >> 8);
      out += static_cast<char>(gbk & 0xFF);
    } else {
      out += static_cast<char>(gbk);
    }
  }
  return out;
}

std::string GbkToUtf8(const std::string& gbk) {
  static iconv_t cd = iconv_open("UTF-8", "CP936");
  // Without a converter the bytes are handed back unchanged.
  if (cd == reinterpret_cast<iconv_t>(-1)) return gbk;
  std::string out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // iconv wants a pointer to non-const text but only moves it along; the bytes are not written to.
  char* in = const_cast<char*>(gbk.data());
  size_t in_left = gbk.size();
  char buffer[4096];
  while (in_left > 0) {
    char* out_p = buffer;
    size_t out_left = sizeof buffer;
    const size_t r = iconv(cd, &in, &in_left, &out_p, &out_left);
    out.append(buffer, sizeof buffer - out_left);
    // E2BIG only means that the buffer is full: its contents are already appended and the next
    // round goes on. Any other failure, a character cut off at the end included, uses up one byte,
    // so the loop always ends.
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      // A byte that starts no GBK character: one '?', then go on after it.
      out += '?';
      ++in;
      --in_left;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

// The kernel gives the arguments each ended by a zero byte, without the quoting they were typed
// with; JoinCommandLine makes one line of them again. Empty text when they cannot be read.
std::string CommandLine() {
  std::string raw;
  if (!ReadFileBytes("/proc/self/cmdline", &raw)) return std::string();
  std::vector<std::string> args;
  size_t start = 0;
  while (start < raw.size()) {
    // Two zero bytes in a row give an empty argument, which is kept.
    const size_t end = raw.find('\0', start);
    args.push_back(raw.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return JoinCommandLine(args);
}

std::string GetEnvironment(const std::string& name, bool* present) {
  const char* value = std::getenv(name.c_str());
  // Tells an unset variable from an empty one, since both return empty text; present may be null.
  if (present) *present = value != nullptr;
  return value ? value : "";
}

bool SetEnvironment(const std::string& name, const std::string& value) {
  return setenv(name.c_str(), value.c_str(), 1) == 0;
}

std::string SearchPathVariable() { return "PATH"; }
char SearchPathSeparator() { return ':'; }

// Written over the old contents and then cut to length, not truncated first: ext4 flushes a
// file that was truncated to zero and rewritten when it is closed, and the preparation writes
// the user program back after every step, which made each write wait for the disk.
bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  // No O_TRUNC: the old contents stay until they are overwritten, and ftruncate below sets the
  // length.
  const int fd = open(NativePath(path).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = true;
  for (size_t done = 0; ok && done < bytes.size();) {
    // write may take only part of the bytes, so the loop goes on from done. An interrupted call is
    // repeated; any other result that writes nothing ends the loop as a failure.
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // Needed when the new contents are shorter: 60 bytes over an old 100 would leave 40 old ones at
  // the end. Skipped after a failed write.
  ok = ok && ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
  // close comes first in the condition so that the descriptor is released on failure too.
  return close(fd) == 0 && ok;
}

bool SetCurrentFolder(const std::string& path) { return chdir(NativePath(path).c_str()) == 0; }

bool ShellRunAndWait(const std::string& file, const char*, const std::string& parameters) {
  // The "x" holds the place of the program name, which is split by simpler rules than the
  // arguments. It is then replaced by the file, whose name may contain blanks because it never
  // goes through the splitting.
  std::vector<std::string> args = NativeArguments("x " + parameters);
  args[0] = NativePath(file);
  // A bare name gets "./" so that it is taken from the current folder and not looked up in PATH.
  const std::string program =
      FindProgram(args[0].find('/') == std::string::npos ? "./" + args[0] : args[0]);
  if (program.empty()) return false;
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must not change or go away before the spawn.
  for (std::string& arg : args) argv.push_back(&arg[0]);
  argv.push_back(nullptr);
  pid_t pid;
  // Visible: the started program shares this terminal.
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // True says that the program was started; its exit status is not passed on.
  return true;
}

// The folder of the running executable with its final slash, so that callers append a name
// directly: /opt/lumo/tool gives /opt/lumo/. Empty text when the link cannot be read.
std::string ToolFolder() {
  std::vector<char> buffer(PATH_MAX + 1);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return std::string();
    // readlink cuts a long path without an error and adds no terminating zero. A result that fills
    // the buffer may be cut, so it is read again into one twice as large.
    if (static_cast<size_t>(n) < buffer.size()) {
      const std::string path(buffer.data(), static_cast<size_t>(n));
      const size_t slash = path.rfind('/');
      return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    }
    buffer.resize(buffer.size() * 2);
  }
}

namespace {

// XDG_DESKTOP_DIR from the user-dirs file: a quoted value where "$HOME" may begin it.
std::string XdgDesktopSetting(const std::string& home) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored, as is an empty one.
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
    // The key must begin the line, so commented-out settings are passed over. The first usable
    // value wins.
    if (line.compare(0, key.size(), key) != 0) continue;
    const size_t close = line.find('"', key.size());
    if (close == std::string::npos) continue;
    std::string value = line.substr(key.size(), close - key.size());
    // With home /home/a, "$HOME/Desk" becomes /home/a/Desk. Any other value must be an absolute
    // path, or the search goes on with the next line.
    if (value.compare(0, 5, "$HOME") == 0) {
      value = home + value.substr(5);
    } else if (value.empty() || value[0] != '/') {
      continue;
    }
    return value;
  }
  return std::string();
}

// Drops trailing slashes but leaves a lone "/", the root folder.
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
      // For example \040 is 0 * 64 + 4 * 8 + 0 = 32, a blank.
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
    // The first field is the device, the second the folder. They are unescaped only after the
    // split, since a blank inside a folder name would otherwise end the field early.
    Mount m{Unescaped(line.substr(0, blank)),
            Unescaped(line.substr(
                blank + 1, blank2 == std::string::npos ? std::string::npos : blank2 - blank - 1))};
    // Leaves out file systems without a device path, such as proc and tmpfs.
    if (m.device.compare(0, 5, "/dev/") == 0 && !m.folder.empty()) mounts.push_back(m);
  }
  return mounts;
}

// A block device is removable when its disk says so in sysfs (a partition asks its disk).
// LUMO_SYSFS may name another sysfs root for tests.
bool IsRemovableDevice(const std::string& device) {
  char resolved[PATH_MAX];
  // Follows links such as those under /dev/disk to the kernel's own device name, by which sysfs
  // lists it. A path that does not resolve is used as it stands.
  const std::string real = realpath(device.c_str(), resolved) ? resolved : device;
  const std::string name = real.substr(real.rfind('/') + 1);
  const char* sysfs_env = std::getenv("LUMO_SYSFS");
  const std::string sysfs = sysfs_env && *sysfs_env ? sysfs_env : "/sys";
  const std::string entry = sysfs + "/class/block/" + name;
  std::string flag;
  // A whole disk has the flag in its own entry, a partition does not. The partition's entry
  // resolves to a folder inside its disk's, as in .../sdb/sdb1, so the flag is read one level up,
  // in .../sdb.
  if (!ReadFileBytes(entry + "/removable", &flag)) {
    if (!realpath(entry.c_str(), resolved)) return false;
    const std::string disk = resolved;
    if (!ReadFileBytes(disk.substr(0, disk.rfind('/')) + "/removable", &flag)) return false;
  }
  // The file holds a digit and a line end, so only the first character is compared.
  return !flag.empty() && flag[0] == '1';
}

}  // namespace

// The user's setting if there is one, else Desktop in the home folder, without a trailing slash.
// Empty text when HOME is unset or empty; whether the folder exists is not checked.
std::string DesktopFolder() {
  const char* home_env = std::getenv("HOME");
  if (!home_env || !*home_env) return std::string();
  const std::string home = Trimmed(home_env);
  const std::string setting = XdgDesktopSetting(home);
  return Trimmed(setting.empty() ? home + "/Desktop" : setting);
}

void RemoveFile(const std::string& path) { unlink(NativePath(path).c_str()); }

bool CopyFileReplacing(const std::string& from, const std::string& to) {
  std::string bytes;
  // The source is read whole before the target is opened, because opening truncates it: a source
  // that cannot be read leaves the old target as it was.
  if (!ReadFileBytes(from, &bytes)) return false;
  const int fd = open(NativePath(to).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  size_t done = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // On a removable drive the copy must be on the medium before the board is unplugged.
  ok = fsync(fd) == 0 && ok;
  // Closed whatever happened before; a failed write, fsync or close each makes the copy fail.
  ok = close(fd) == 0 && ok;
  return ok;
}

// In the order of the mount table, read afresh at each call.
std::vector<std::string> DriveRoots() {
  std::vector<std::string> roots;
  for (const Mount& m : BlockDeviceMounts()) roots.push_back(m.folder);
  return roots;
}

DriveKind KindOfDrive(const std::string& root) {
  struct stat st;
  if (stat(NativePath(root).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return DriveKind::kNoRootDir;
  for (const Mount& m : BlockDeviceMounts()) {
    // Compared as text, so root must be spelled as DriveRoots returned it; a trailing slash would
    // not match.
    if (m.folder != root) continue;
    return IsRemovableDevice(m.device) ? DriveKind::kRemovable : DriveKind::kOther;
  }
  return DriveKind::kNoRootDir;  // unmounted since the list was taken
}

// Starts the program and returns without waiting. The caller is not told when nothing could be
// started.
void StartHidden(const std::string& command_line) {
  std::vector<std::string> args = NativeArguments(command_line);
  if (args.empty()) return;
  const std::string program = FindProgram(args[0]);
  if (program.empty()) return;
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(&arg[0]);
  argv.push_back(nullptr);
  // Like a hidden Windows program that inherits no handles: nothing of ours is passed on,
  // so whoever reads this tool's output sees its end when the tool ends.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input, output and error all become /dev/null.
  for (int fd = 0; fd < 3; ++fd)
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A session of its own detaches the program from our terminal, so Ctrl+C there does not reach
  // it.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid;
  posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
}

// Writes by length, so zero bytes go through, and flushes so that a reader on a pipe gets the line
// at once.
void PrintRawLine(const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::string ConsoleText(const std::string& gbk) { return GbkToUtf8(gbk); }

// Console bytes are taken as UTF-8 already, the counterpart of ConsoleText, which converts to it.
std::string ConsoleToUtf8(const std::string& bytes) { return bytes; }

void PrintFixedLine(const std::string& gbk) { PrintRawLine(GbkToUtf8(gbk)); }

void ShowMessageBox(const std::string& title, const std::string& text) {
  // A true result means the message has been dealt with: nothing is printed and nobody is waited
  // for.
  if (LogMessageBox(title, GbkToUtf8(text))) return;
  PrintFixedLine(text);
  // Waits for Enter only when both input and output are a terminal, so that a run from a script or
  // through a pipe does not hang here.
  if (isatty(0) && isatty(1)) {
    std::fputs(GbkToUtf8(kPressEnter).c_str(), stdout);
    std::fflush(stdout);
    int c;
    // Reads up to the line end, so that other keys typed before Enter are not left for a later
    // read; end of input ends the wait too.
    while ((c = std::getchar()) != EOF && c != '\n') {
    }
  }
}

}  // namespace host
