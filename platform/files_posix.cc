// Linux side of host.h: files by the host's paths, whose backslashes become slashes.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/host.h"

namespace host {

std::string NativePath(const std::string& path) {
  std::string native = path;
  for (char& c : native)
    if (c == '\\') c = '/';
  return native;
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return std::fopen(NativePath(path).c_str(), mode);
}

// Written over the old contents and then cut to length, not truncated first: ext4 flushes a
// file that was truncated to zero and rewritten when it is closed, and the preparation writes
// the user program back after every step, which made each write wait for the disk.
bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  const int fd = open(NativePath(path).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = true;
  for (size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = ok && ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
  return close(fd) == 0 && ok;
}

void RemoveFile(const std::string& path) { unlink(NativePath(path).c_str()); }

bool CopyFileReplacing(const std::string& from, const std::string& to) {
  std::string bytes;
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
  ok = close(fd) == 0 && ok;
  return ok;
}

bool FolderExists(const std::string& path) {
  struct stat st;
  return stat(NativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

size_t LongestPath() { return PATH_MAX - 1; }

size_t PathLength(const std::string& path) { return NativePath(path).size(); }

bool MakeFolders(const std::string& path) {
  const std::string native = NativePath(path);
  for (size_t at = native.find('/', 1); at != std::string::npos; at = native.find('/', at + 1))
    mkdir(native.substr(0, at).c_str(), 0777);
  mkdir(native.c_str(), 0777);
  return FolderExists(path);
}

}  // namespace host
