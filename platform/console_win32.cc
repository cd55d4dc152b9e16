// Windows side of host.h: console lines and message boxes.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "platform/console_win32.h"
#include "platform/host.h"
#include "platform/internal.h"
#include "platform/run_log.h"
#include "platform/win32_text.h"

namespace console_win32 {

ConsoleCalls& Calls() {
  static ConsoleCalls calls{GetConsoleMode, WriteConsoleW};
  return calls;
}

}  // namespace console_win32

namespace host {

void WriteConsoleLine(const std::string& bytes) {
  // The bytes go out unchanged (captured compiler text already has its own line ends, which
  // text mode would double into CR CR LF), then one Windows line end.
  std::fflush(stdout);
  _setmode(_fileno(stdout), _O_BINARY);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fputs("\r\n", stdout);
  std::fflush(stdout);
}

void PrintRawLine(const std::string& bytes) {
  runlog::Shown("console", ConsoleToUtf8(bytes));
  WriteConsoleLine(bytes);
}

// The tools' own texts are GBK. To a real console they go through the wide API, so that they
// read right whatever its code page; to a pipe or a file (the host reads those) the bytes go
// out as they are.
void PrintFixedLine(const std::string& gbk) {
  runlog::Shown("console", GbkToUtf8(gbk));
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (out == nullptr || out == INVALID_HANDLE_VALUE || !console_win32::Calls().get_mode(out, &mode))
    return WriteConsoleLine(gbk);
  std::fflush(stdout);
  const std::wstring line = WideFrom(gbk) + L"\r\n";
  DWORD written = 0;
  console_win32::Calls().write_wide(out, line.data(), static_cast<DWORD>(line.size()), &written,
                                    nullptr);
}

void ShowMessageBox(const std::string& title, const std::string& text) {
  if (LogMessageBox(title, GbkToUtf8(text))) return;
  // The texts are GBK; through the wide API they read right on any display language.
  MessageBoxW(nullptr, WideFrom(text).c_str(), WideFrom(title).c_str(), MB_OK | MB_ICONINFORMATION);
}

void ShowInfo(const std::string& title, const std::string& gbk) {
  // A console program, or a window program whose output goes to a pipe or a file, has its
  // standard output; a window program started from a console window attaches to it.
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out != nullptr && out != INVALID_HANDLE_VALUE) return PrintFixedLine(gbk);
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    const HANDLE console =
        CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) {
      const std::wstring line = WideFrom(gbk) + L"\r\n";
      DWORD written = 0;
      WriteConsoleW(console, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
      CloseHandle(console);
      return;
    }
  }
  ShowMessageBox(title, gbk);
}

}  // namespace host
