// Windows side of host.h: console lines, the console's title while a console tool works, and
// message boxes.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <vector>

#include "platform/console_win32.h"
#include "platform/host.h"
#include "platform/internal.h"
#include "platform/run_log.h"
#include "platform/win32_text.h"

namespace console_win32 {

ConsoleCalls& Calls() {
  static ConsoleCalls calls{GetConsoleMode, WriteConsoleW, GetConsoleTitleW, SetConsoleTitleW,
                            SetConsoleCtrlHandler};
  return calls;
}

namespace {

// The title the console had before the first work title; set only while one stands (the break
// handler reads it on a thread of its own).
std::atomic<bool> g_title_set{false};
std::wstring g_old_title;

}  // namespace

BOOL WINAPI RestoreTitleOnBreak(DWORD event) {
  if ((event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) && g_title_set)
    Calls().set_title(g_old_title.c_str());
  return FALSE;
}

BOOL WINAPI EndStepOnBreak(DWORD) {
  process::StopSteps();
  return FALSE;
}

}  // namespace console_win32

namespace {

// Standard output is a real console (not a pipe or a file, which the host reads).
bool OutputIsConsole() {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  return out != nullptr && out != INVALID_HANDLE_VALUE &&
         console_win32::Calls().get_mode(out, &mode);
}

}  // namespace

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

// To a real console the text goes through the wide API, each piece from its own encoding, so
// that it reads right whatever the console's and the system's code pages; to a pipe or a file
// (the host reads those) the bytes go out as they are: the tools' own GBK and what the programs
// printed as it came.
void PrintLine(const ending::Text& text) {
  runlog::Shown("console", TextToUtf8(text));
  if (!OutputIsConsole()) return WriteConsoleLine(ConsoleBytes(text));
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  std::fflush(stdout);
  const std::wstring line = WideFrom(text) + L"\r\n";
  DWORD written = 0;
  console_win32::Calls().write_wide(out, line.data(), static_cast<DWORD>(line.size()), &written,
                                    nullptr);
}

// The titles are GBK and go through the wide call, so that they read right whatever the
// system's code page. A title that cannot be read is left alone: it could not be given back.
void SetWorkTitle(const std::string& gbk) {
  using console_win32::Calls;
  using console_win32::g_old_title;
  using console_win32::g_title_set;
  if (!g_title_set) {
    if (!OutputIsConsole()) return;
    // Windows 7 passes a console call's text through a buffer of less than 64 KiB: a larger
    // request fails there.
    std::vector<wchar_t> old(4096);
    const DWORD length = Calls().get_title(old.data(), static_cast<DWORD>(old.size()));
    if (length == 0 || length >= old.size()) return;
    g_old_title.assign(old.data(), length);
    g_title_set = true;
    Calls().set_ctrl_handler(console_win32::RestoreTitleOnBreak, TRUE);
  }
  Calls().set_title(WideFrom(gbk).c_str());
}

void BeginTool() {
  // Inherited by the programs the tool starts.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetConsoleCtrlHandler(console_win32::EndStepOnBreak, TRUE);
}

bool WorkInterrupted() { return process::StepsStopped(); }

void RestoreTitle() {
  using console_win32::Calls;
  if (!console_win32::g_title_set) return;
  Calls().set_ctrl_handler(console_win32::RestoreTitleOnBreak, FALSE);
  Calls().set_title(console_win32::g_old_title.c_str());
  console_win32::g_title_set = false;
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
