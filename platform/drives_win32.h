// The drive calls of the Windows drive walk that the tests replace with fakes: Wine has no
// empty card-reader slot to show.
#ifndef LUMO_PLATFORM_DRIVES_WIN32_H_
#define LUMO_PLATFORM_DRIVES_WIN32_H_

#include <windows.h>

#include <string>

namespace drives_win32 {

struct DriveCalls {
  UINT(WINAPI* drive_type)(LPCSTR);
  BOOL(WINAPI* volume_information)(LPCSTR, LPSTR, DWORD, LPDWORD, LPDWORD, LPDWORD, LPSTR, DWORD);
  // The short (8.3) form of a path: a volume may have short names turned off, and Wine always
  // makes them, so the tests replace it.
  DWORD(WINAPI* short_path)(LPCWSTR, LPWSTR, DWORD);
};

// The calls in use: the system's unless a test has put others in place.
DriveCalls& Calls();

// A folder the system gives in UTF-16, for the tools' ANSI calls and the ANSI programs they
// start (the compilers, the batch file): in the system's code page as it is when every
// character fits, else its short form when that fits (each component's 8.3 name; the folder
// must exist). False when neither fits; *ansi then holds the form as it is, a character the code
// page lacks as '?'.
bool InCodePage(const std::wstring& wide, std::string* ansi);

}  // namespace drives_win32

#endif  // LUMO_PLATFORM_DRIVES_WIN32_H_
