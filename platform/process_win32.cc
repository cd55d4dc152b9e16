// Windows side of the hand-offs of process.h: ShellExecuteEx waited for, and WinExec.
#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include "platform/internal.h"
#include "platform/process.h"

namespace process {

ending::Ending ShellRunAndWait(const std::string& file, const char* verb,
                               const std::string& parameters) {
  // The shell may hand the start to extensions that need COM, in a single-threaded apartment,
  // as its documentation asks; it stays until the hand-off has ended. A thread that has an
  // apartment already keeps it.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;  // a failure is reported, not shown
  info.lpVerb = verb;
  info.lpFile = file.c_str();
  info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
  info.nShow = SW_SHOW;
  if (!ShellExecuteExA(&info)) {
    ending::Ending failed = ending::Of(ending::What::kHandOffNotStarted);
    failed.program = file;
    failed.detail = "ShellExecuteEx: error " + std::to_string(GetLastError());
    if (SUCCEEDED(com)) CoUninitialize();
    return failed;
  }
  ending::Ending ran;
  ran.status = -1;
  if (info.hProcess) {
    // The window tools' window goes on handling its messages: a program that sends a message
    // to every window (some download programs and installers do) is answered, and Windows
    // never takes the window for hung. A close meanwhile only hides it: the program is never
    // ended halfway.
    if (g_window_wait) {
      g_window_wait(info.hProcess);
    } else {
      WaitForSingleObject(info.hProcess, INFINITE);
    }
    DWORD code = 0;
    if (GetExitCodeProcess(info.hProcess, &code)) ran.status = static_cast<int>(code);
    CloseHandle(info.hProcess);
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return ran;
}

// WinExec reports a start it could not make with a value of 31 or less.
bool StartHidden(const std::string& command_line) {
  return WinExec(command_line.c_str(), SW_HIDE) > 31;
}

}  // namespace process
