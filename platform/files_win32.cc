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
  return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0;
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
