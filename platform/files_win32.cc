// Windows side of host.h: files by the host's paths, as they are.
#include <windows.h>

#include <cstdio>

#include "platform/host.h"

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

bool MakeFolders(const std::string& path) {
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
