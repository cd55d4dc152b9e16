// Linux side of host.h: files by the host's paths, whose backslashes become slashes.
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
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
// file that was truncated to zero and rewritten when it is closed, which made each write wait
// for the disk.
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

namespace {

// Writes all the bytes to the descriptor; how many reached it.
size_t WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

}  // namespace

FileRead ReadRegularFile(const std::string& path, size_t max, std::string* bytes) {
  bytes->clear();
  // Not blocking: the open of a FIFO would otherwise wait for a writer.
  const int fd = open(NativePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return FileRead::kCannotOpen;
  struct stat st;
  FileRead result = FileRead::kRead;
  if (fstat(fd, &st) != 0) {
    result = FileRead::kCannotOpen;
  } else if (!S_ISREG(st.st_mode)) {
    result = FileRead::kNotAFile;
  } else if (static_cast<unsigned long long>(st.st_size) > max) {
    result = FileRead::kTooLarge;
  } else {
    // At most one byte more than allowed: a file that grows meanwhile is still bounded.
    bytes->resize(static_cast<size_t>(st.st_size) + 1);
    size_t done = 0;
    while (done < bytes->size()) {
      const ssize_t n = read(fd, &(*bytes)[done], bytes->size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) result = FileRead::kCannotOpen;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    bytes->resize(done);
    if (done > max) result = FileRead::kTooLarge;
  }
  close(fd);
  if (result != FileRead::kRead) bytes->clear();
  return result;
}

bool ReplaceFileBytes(const std::string& path, const std::string& bytes, size_t* written) {
  *written = 0;
  const std::string native = NativePath(path);
  const std::string fresh = native + ".lumo-new";
  struct stat old;
  const bool had = stat(native.c_str(), &old) == 0;
  // A file this user may not write stays so: a new one would take its place regardless.
  const int fd = had && access(native.c_str(), W_OK) != 0
                     ? -1
                     : open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd >= 0) {
    bool ok = WriteAll(fd, bytes) == bytes.size();
    if (ok && had) {
      // The program keeps its mode, and its owner where this user may give it.
      ok = fchmod(fd, old.st_mode & 07777) == 0;
      if (fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Not root: the file is this user's, as a file this user writes in place would be.
      }
    }
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (ok && rename(fresh.c_str(), native.c_str()) == 0) {
      *written = bytes.size();
      return true;
    }
    unlink(fresh.c_str());
    // A disk too full for the new file is too full for the old one's new contents.
    if (!ok) return false;
  }
  const int in_place = open(native.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (in_place < 0) return false;
  *written = WriteAll(in_place, bytes);
  bool ok = *written == bytes.size() && ftruncate(in_place, static_cast<off_t>(bytes.size())) == 0;
  ok = fsync(in_place) == 0 && ok;
  return close(in_place) == 0 && ok;
}

FileLock::FileLock(const std::string& path) {
  // Not through a link: a link planted in its place would have the lock file made elsewhere.
  const int fd = open(NativePath(path).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    handle_ = fd;
    state_ = State::kHeld;
    return;
  }
  state_ = errno == EWOULDBLOCK ? State::kTaken : State::kUnavailable;
  close(fd);
}

FileLock::~FileLock() {
  if (handle_ >= 0) close(static_cast<int>(handle_));  // releases the lock
}

LogFile::LogFile(const std::string& path) {
  // Not blocking, so that the open of a FIFO does not wait for a writer; not through a link.
  const int fd =
      open(NativePath(path).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return;
  }
  handle_ = fd;
}

LogFile::~LogFile() {
  if (handle_ != -1) close(static_cast<int>(handle_));
}

bool LogFile::ReadAll(size_t max, std::string* bytes) {
  bytes->clear();
  if (handle_ == -1) return false;
  const int fd = static_cast<int>(handle_);
  // At most one byte past the bound, whatever the file's size says meanwhile.
  bytes->resize(max + 1);
  size_t done = 0;
  while (done < bytes->size()) {
    const ssize_t n = pread(fd, &(*bytes)[done], bytes->size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      bytes->clear();
      return false;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  bytes->resize(done);
  if (done > max) {
    bytes->clear();
    return false;
  }
  return true;
}

bool LogFile::Rewrite(const std::string& bytes) {
  if (handle_ == -1) return false;
  const int fd = static_cast<int>(handle_);
  if (lseek(fd, 0, SEEK_SET) != 0) return false;
  const bool ok = WriteAll(fd, bytes) == bytes.size();
  return ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && ok;
}

bool LogFile::Append(const std::string& bytes) {
  if (handle_ == -1) return false;
  const int fd = static_cast<int>(handle_);
  if (lseek(fd, 0, SEEK_END) < 0) return false;
  return WriteAll(fd, bytes) == bytes.size();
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

bool MakeFolders(const std::string& path, unsigned mode) {
  const std::string native = NativePath(path);
  for (size_t at = native.find('/', 1); at != std::string::npos; at = native.find('/', at + 1))
    mkdir(native.substr(0, at).c_str(), static_cast<mode_t>(mode));
  mkdir(native.c_str(), static_cast<mode_t>(mode));
  return FolderExists(path);
}

}  // namespace host
