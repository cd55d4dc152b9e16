// The console calls of the Windows console text and title, as a table that the tests can
// replace: Wine gives the tests pipes, never a console, so the console path is checked through
// a fake.
#ifndef LUMO_PLATFORM_CONSOLE_WIN32_H_
#define LUMO_PLATFORM_CONSOLE_WIN32_H_

#include <windows.h>

namespace console_win32 {

struct ConsoleCalls {
  BOOL(WINAPI* get_mode)(HANDLE, LPDWORD);
  BOOL(WINAPI* write_wide)(HANDLE, const VOID*, DWORD, LPDWORD, LPVOID);
  DWORD(WINAPI* get_title)(LPWSTR, DWORD);
  BOOL(WINAPI* set_title)(LPCWSTR);
  BOOL(WINAPI* set_ctrl_handler)(PHANDLER_ROUTINE, BOOL);
};

// The calls in use: the system's unless a test has put others in place.
ConsoleCalls& Calls();

// Ctrl+C and Ctrl+Break while a work title stands: the old title comes back, then the system's
// own handling ends the program as before (the handler returns FALSE).
BOOL WINAPI RestoreTitleOnBreak(DWORD event);

// Every console event that ends the tool (Ctrl+C, Ctrl+Break, the console's close, the
// user's logoff or the system's shutdown): the running step's child is ended with everything
// it started (process::StopSteps), then the other handlers and the system's own handling end
// the program (the handler returns FALSE). In place from the tool's start (host::BeginTool).
BOOL WINAPI EndStepOnBreak(DWORD event);

}  // namespace console_win32

#endif  // LUMO_PLATFORM_CONSOLE_WIN32_H_
