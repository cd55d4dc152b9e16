// Windows side of the step runner: CreateProcessA with the run's start-up settings (hidden,
// standard output and standard error to a pipe), each child in a job object so that it can be
// ended with everything it started, and a reader thread draining the pipe into the capture.
#include <windows.h>

#include <thread>

#include "platform/process.h"

namespace process {

ChildEnd RunChild(const std::string& command_line, unsigned long limit_ms, OutputSink* capture) {
  ChildEnd outcome;
  SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &security, 0)) return outcome;
  // Only the write end goes to the child; with the read end the pipe would never report its
  // end while a child holds it.
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  GetStartupInfoA(&startup);
  startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  startup.hStdOutput = write_end;
  startup.hStdError = write_end;

  // Suspended until it sits in its job, so that nothing it starts escapes the job.
  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (job) SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);

  std::string buffer = command_line;  // CreateProcessA may write into its command line
  buffer.push_back('\0');
  PROCESS_INFORMATION process{};
  const BOOL created = CreateProcessA(nullptr, &buffer[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                                      nullptr, nullptr, &startup, &process);
  CloseHandle(write_end);
  if (!created) {
    CloseHandle(read_end);
    if (job) CloseHandle(job);
    return outcome;
  }
  outcome.started = true;
  if (job) AssignProcessToJobObject(job, process.hProcess);
  std::thread drain([read_end, capture] {
    char chunk[65536];
    DWORD got = 0;
    int failures = 0;
    for (;;) {
      if (ReadFile(read_end, chunk, sizeof chunk, &got, nullptr)) {
        failures = 0;
        if (got > 0) capture->Append(chunk, got);
        continue;
      }
      // Every writer gone ends the pipe; any other failure is tried again a few times.
      if (GetLastError() == ERROR_BROKEN_PIPE || ++failures > 100) break;
      Sleep(1);
    }
  });
  ResumeThread(process.hThread);

  const DWORD waited = WaitForSingleObject(process.hProcess, limit_ms);
  outcome.timed_out = waited != WAIT_OBJECT_0;
  // Whatever the child started ends with its step; past its limit, the child too.
  if (job) TerminateJobObject(job, 1);
  if (outcome.timed_out && !job) TerminateProcess(process.hProcess, 1);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  if (!outcome.timed_out) outcome.exit_code = static_cast<int>(code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  drain.join();
  CloseHandle(read_end);
  if (job) CloseHandle(job);
  return outcome;
}

}  // namespace process
