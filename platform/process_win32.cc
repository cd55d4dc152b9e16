// Windows side of the hand-offs of process.h: ShellExecuteEx waited for, and WinExec.
#include <windows.h>

#include <shellapi.h>

#include "platform/process.h"

namespace process {

ending::Ending ShellRunAndWait(const std::string& file, const char* verb,
                               const std::string& parameters) {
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
    return failed;
  }
  ending::Ending ran;
  ran.status = -1;
  if (info.hProcess) {
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(info.hProcess, &code)) ran.status = static_cast<int>(code);
    CloseHandle(info.hProcess);
  }
  return ran;
}

// WinExec reports a start it could not make with a value of 31 or less.
bool StartHidden(const std::string& command_line) {
  return WinExec(command_line.c_str(), SW_HIDE) > 31;
}

}  // namespace process
