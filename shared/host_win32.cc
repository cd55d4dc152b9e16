// Windows side of host.h.
#include <fcntl.h>
#include <io.h>
#include <shlobj.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "host.h"
#include "win32_text.h"

namespace host {

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

std::string Utf8ToGbk(const std::string& utf8) {
  // Three zero bytes behind the text: a sequence cut off by the end of the text then ends
  // at a byte that continues nothing, and the decoder cannot swallow the text's last bytes.
  const std::string input = utf8 + std::string(3, '\0');
  const int wide_size =
      MultiByteToWideChar(CP_UTF8, 0, input.data(), static_cast<int>(input.size()), nullptr, 0);
  if (wide_size < 3) return std::string();
  std::wstring wide(static_cast<size_t>(wide_size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, input.data(), static_cast<int>(input.size()), &wide[0],
                      wide_size);
  wide.resize(wide.size() - 3);

  // One character, one '?': a surrogate pair and a private-use character become one
  // replacement character, which code page 936 writes as '?'.
  std::wstring text;
  text.reserve(wide.size());
  for (size_t i = 0; i < wide.size(); ++i) {
    const wchar_t c = wide[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
        wide[i + 1] <= 0xDFFF) {
      ++i;
      text += static_cast<wchar_t>(0xFFFD);
    } else if ((c >= 0xD800 && c <= 0xDFFF) || (c >= 0xE000 && c <= 0xF8FF)) {
      text += static_cast<wchar_t>(0xFFFD);
    } else {
      text += c;
    }
  }
  if (text.empty()) return std::string();
  const int size = WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, text.data(),
                                       static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                      &out[0], size, nullptr, nullptr);
  return out;
}

namespace {

std::string Utf8Of(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &out[0], n, nullptr,
                      nullptr);
  return out;
}

}  // namespace

std::string GbkToUtf8(const std::string& gbk) { return Utf8Of(WideFrom(gbk)); }

std::string ConsoleToUtf8(const std::string& bytes) { return Utf8Of(WideFrom(bytes, CP_ACP)); }

std::string CommandLine() { return GetCommandLineA(); }

std::string GetEnvironment(const std::string& name, bool* present) {
  std::vector<char> value(32768, '\0');  // the longest value one variable can hold
  const DWORD n =
      GetEnvironmentVariableA(name.c_str(), value.data(), static_cast<DWORD>(value.size()));
  if (present) *present = n > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
  if (n == 0 || n >= value.size()) return std::string();
  return std::string(value.data(), n);
}

bool SetEnvironment(const std::string& name, const std::string& value) {
  return SetEnvironmentVariableA(name.c_str(), value.c_str()) != 0;
}

std::string SearchPathVariable() { return "path"; }
char SearchPathSeparator() { return ';'; }

std::string NativePath(const std::string& path) { return path; }

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::FILE* f = OpenFile(path, "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

bool SetCurrentFolder(const std::string& path) { return SetCurrentDirectoryA(path.c_str()) != 0; }

bool ShellRunAndWait(const std::string& file, const char* verb, const std::string& parameters) {
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;  // a failure is reported, not shown
  info.lpVerb = verb;
  info.lpFile = file.c_str();
  info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
  info.nShow = SW_SHOW;
  if (!ShellExecuteExA(&info)) return false;
  if (info.hProcess) {
    WaitForSingleObject(info.hProcess, INFINITE);
    CloseHandle(info.hProcess);
  }
  return true;
}

std::string ToolFolder() {
  // The module path may be longer than MAX_PATH; grow until it fits.
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::string();
    if (n < buffer.size()) {
      const std::string path(buffer.data(), n);
      const size_t slash = path.find_last_of("\\/");
      return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::string DesktopFolder() {
  char folder[MAX_PATH + 1] = {};
  if (!SHGetSpecialFolderPathA(nullptr, folder, CSIDL_DESKTOPDIRECTORY, FALSE))
    return std::string();
  return folder;
}

void RemoveFile(const std::string& path) { DeleteFileA(path.c_str()); }

bool CopyFileReplacing(const std::string& from, const std::string& to) {
  return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0;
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
  switch (GetDriveTypeA(root.c_str())) {
    case DRIVE_NO_ROOT_DIR:
      return DriveKind::kNoRootDir;
    case DRIVE_REMOVABLE:
      return DriveKind::kRemovable;
    default:
      return DriveKind::kOther;
  }
}

void StartHidden(const std::string& command_line) { WinExec(command_line.c_str(), SW_HIDE); }

void PrintRawLine(const std::string& bytes) {
  // The bytes go out unchanged (captured compiler text already has its own line ends, which
  // text mode would double into CR CR LF), then one Windows line end.
  std::fflush(stdout);
  _setmode(_fileno(stdout), _O_BINARY);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fputs("\r\n", stdout);
  std::fflush(stdout);
}

std::string ConsoleText(const std::string& gbk) { return gbk; }

void PrintFixedLine(const std::string& gbk) { PrintRawLine(gbk); }

void ShowMessageBox(const std::string& title, const std::string& text) {
  if (LogMessageBox(title, GbkToUtf8(text))) return;
  // The texts are GBK; through the wide API they read right on any display language.
  MessageBoxW(nullptr, WideFrom(text).c_str(), WideFrom(title).c_str(), MB_OK | MB_ICONINFORMATION);
}

}  // namespace host
