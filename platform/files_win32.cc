// Windows side of host.h: files by the host's paths, as they are.
#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "platform/host.h"
#include "platform/win32_files.h"

namespace host {

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

std::string NativePath(const std::string& path) { return path; }

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::FILE* f = OpenFile(path, "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

namespace {

// Writes all the bytes to the handle; how many reached it.
size_t WriteAll(HANDLE file, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
    DWORD wrote = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &wrote, nullptr) || wrote == 0) break;
    done += wrote;
  }
  return done;
}

}  // namespace

FileRead ReadRegularFile(const std::string& path, size_t max, std::string* bytes) {
  bytes->clear();
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FileRead::kCannotOpen;
  FileRead result = FileRead::kRead;
  LARGE_INTEGER size{};
  // A pipe or a device (CON, COM1, \\.\pipe\...) is no program file.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    result = FileRead::kNotAFile;
  } else if (!GetFileSizeEx(file, &size)) {
    result = FileRead::kCannotOpen;
  } else if (static_cast<unsigned long long>(size.QuadPart) > max) {
    result = FileRead::kTooLarge;
  } else {
    bytes->resize(static_cast<size_t>(size.QuadPart) + 1);
    size_t done = 0;
    while (done < bytes->size()) {
      DWORD got = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes->size() - done, 1 << 20));
      if (!ReadFile(file, &(*bytes)[done], chunk, &got, nullptr)) result = FileRead::kCannotOpen;
      if (got == 0) break;
      done += got;
    }
    bytes->resize(done);
    if (done > max) result = FileRead::kTooLarge;
  }
  CloseHandle(file);
  if (result != FileRead::kRead) bytes->clear();
  return result;
}

bool ReplaceFileBytes(const std::string& path, const std::string& bytes, size_t* written) {
  *written = 0;
  const std::string fresh = path + ".lumo-new";
  HANDLE file = CreateFileA(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    bool ok = WriteAll(file, bytes) == bytes.size();
    ok = FlushFileBuffers(file) != 0 && ok;
    ok = CloseHandle(file) != 0 && ok;
    if (ok && MoveFileExA(fresh.c_str(), path.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
      *written = bytes.size();
      return true;
    }
    DeleteFileA(fresh.c_str());
    // A disk too full for the new file is too full for the old one's new contents.
    if (!ok) return false;
  }
  // The file in place, where the new one could not be made or could not take its name (a
  // program holds it open).
  HANDLE in_place = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (in_place == INVALID_HANDLE_VALUE) return false;
  *written = WriteAll(in_place, bytes);
  bool ok = *written == bytes.size() && SetEndOfFile(in_place) != 0;
  ok = FlushFileBuffers(in_place) != 0 && ok;
  return CloseHandle(in_place) != 0 && ok;
}

FileLock::FileLock(const std::string& path) {
  // Not inheritable (no security attributes): a program the tool starts never holds it.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  OVERLAPPED at{};
  if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    handle_ = reinterpret_cast<intptr_t>(file);
    state_ = State::kHeld;
    return;
  }
  state_ = GetLastError() == ERROR_LOCK_VIOLATION ? State::kTaken : State::kUnavailable;
  CloseHandle(file);
}

FileLock::~FileLock() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));  // releases the lock
}

namespace {

HANDLE OpenLog(const std::string& path, DWORD flags) {
  // Not inheritable (no security attributes); shared, so that a teacher may read it meanwhile.
  return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL | flags, nullptr);
}

}  // namespace

LogFile::LogFile(const std::string& path) {
  // Opened as it stands, a link not followed, to see what it is.
  HANDLE file = OpenLog(path, FILE_FLAG_OPEN_REPARSE_POINT);
  if (file == INVALID_HANDLE_VALUE) return;
  FILE_ATTRIBUTE_TAG_INFO tag{};
  const Opened opened = GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag)
                            ? OpenedAs(tag.FileAttributes, tag.ReparseTag, GetFileType(file))
                            : Opened::kOther;
  if (opened == Opened::kReparsedFile) {
    CloseHandle(file);
    file = OpenLog(path, 0);
    if (file == INVALID_HANDLE_VALUE) return;
  } else if (opened != Opened::kFile) {
    CloseHandle(file);
    return;
  }
  handle_ = reinterpret_cast<intptr_t>(file);
}

LogFile::~LogFile() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

bool LogFile::ReadAll(size_t max, std::string* bytes) {
  bytes->clear();
  if (handle_ == -1) return false;
  HANDLE file = reinterpret_cast<HANDLE>(handle_);
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return false;
  // At most one byte past the bound, whatever the file's size says meanwhile.
  bytes->resize(max + 1);
  size_t done = 0;
  while (done < bytes->size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes->size() - done, 1 << 20));
    DWORD got = 0;
    if (!ReadFile(file, &(*bytes)[done], chunk, &got, nullptr)) {
      bytes->clear();
      return false;
    }
    if (got == 0) break;
    done += got;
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
  HANDLE file = reinterpret_cast<HANDLE>(handle_);
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return false;
  const bool ok = WriteAll(file, bytes) == bytes.size();
  return SetEndOfFile(file) != 0 && ok;
}

bool LogFile::Append(const std::string& bytes) {
  if (handle_ == -1) return false;
  HANDLE file = reinterpret_cast<HANDLE>(handle_);
  LARGE_INTEGER none{};
  if (!SetFilePointerEx(file, none, nullptr, FILE_END)) return false;
  return WriteAll(file, bytes) == bytes.size();
}

void RemoveFile(const std::string& path) { DeleteFileA(path.c_str()); }

bool CopyFileReplacing(const std::string& from, const std::string& to) {
  // A medium pulled out or write-protected meanwhile fails the copy instead of raising the
  // system's box, whatever the error mode was. The first call reads the mode (already with
  // the boxes off), the second keeps the rest of it.
  const UINT mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  SetErrorMode(mode | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  bool copied = CopyFileA(from.c_str(), to.c_str(), FALSE) != 0;
  // On the medium before the copy counts as made: a board's drive may be unplugged as soon as
  // the pupil reads that it is.
  if (copied) {
    const HANDLE file = CreateFileA(to.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    copied = file != INVALID_HANDLE_VALUE && FlushFileBuffers(file) != 0;
    if (file != INVALID_HANDLE_VALUE) copied = CloseHandle(file) != 0 && copied;
  }
  SetErrorMode(mode);
  return copied;
}

bool FolderExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

size_t LongestPath() { return MAX_PATH - 1; }

size_t PathLength(const std::string& path) {
  if (path.empty()) return 0;
  const int wide =
      MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  return wide > 0 ? static_cast<size_t>(wide) : path.size();
}

bool MakeFolders(const std::string& path, unsigned /*mode*/) {
  // Every folder from the first below the root ("C:\", "\\server\share\") on.
  size_t from = 0;
  if (path.size() >= 2 && path[1] == ':') from = 3;
  if (path.rfind("\\\\", 0) == 0) {
    const size_t server = path.find_first_of("\\/", 2);
    const size_t share =
        server == std::string::npos ? server : path.find_first_of("\\/", server + 1);
    from = share == std::string::npos ? path.size() : share + 1;
  }
  for (size_t at = path.find_first_of("\\/", from); at != std::string::npos;
       at = path.find_first_of("\\/", at + 1))
    CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
  CreateDirectoryA(path.c_str(), nullptr);
  return FolderExists(path);
}

}  // namespace host
