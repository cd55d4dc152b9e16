// The drive calls of the Windows drive walk that the tests replace with fakes: Wine has no
// empty card-reader slot to show.
#ifndef LUMO_PLATFORM_DRIVES_WIN32_H_
#define LUMO_PLATFORM_DRIVES_WIN32_H_

#include <windows.h>

namespace drives_win32 {

struct DriveCalls {
  UINT(WINAPI* drive_type)(LPCSTR);
  BOOL(WINAPI* volume_information)(LPCSTR, LPSTR, DWORD, LPDWORD, LPDWORD, LPDWORD, LPSTR, DWORD);
};

// The calls in use: the system's unless a test has put others in place.
DriveCalls& Calls();

}  // namespace drives_win32

#endif  // LUMO_PLATFORM_DRIVES_WIN32_H_
