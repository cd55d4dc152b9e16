// The communications calls of the Windows serial port, as a table that the tests can replace
// with a recording fake: Wine's serial layer on a pseudo-terminal refuses the modem lines and
// reads the parity back as none, so what the port asks of a real driver is checked there.
#ifndef LUMO_PLATFORM_SERIAL_WIN32_H_
#define LUMO_PLATFORM_SERIAL_WIN32_H_

#include <windows.h>

namespace serial_win32 {

struct CommCalls {
  HANDLE(WINAPI* create_file)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
  BOOL(WINAPI* set_timeouts)(HANDLE, LPCOMMTIMEOUTS);
  BOOL(WINAPI* get_state)(HANDLE, LPDCB);
  BOOL(WINAPI* set_state)(HANDLE, LPDCB);
  BOOL(WINAPI* purge)(HANDLE, DWORD);
  BOOL(WINAPI* clear_error)(HANDLE, LPDWORD, LPCOMSTAT);
  BOOL(WINAPI* escape)(HANDLE, DWORD);
  BOOL(WINAPI* read)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
  BOOL(WINAPI* write)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
  BOOL(WINAPI* close)(HANDLE);
};

// The calls in use: the system's unless a test has put others in place.
CommCalls& Calls();

}  // namespace serial_win32

#endif  // LUMO_PLATFORM_SERIAL_WIN32_H_
