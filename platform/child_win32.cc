// Windows side of the step's child: CreateProcessA with the run's start-up settings (hidden,
// no console window of its own, standard output and standard error to a pipe), each child in
// a job object so that it can be ended with everything it started, and a reader thread
// draining the pipe into the capture.
//
// Where the job cannot be used (Windows 7 refuses to put a process into a second job, and a
// program there often runs in one already: the compatibility assistant's, a host's, a
// launcher's), the child and the processes it started are found by parent process id and
// ended one by one. Once the child is judged, nothing is waited for without a bound: a
// process that escaped both keeps the pipe open, so the reader's blocked read is cancelled.
#include <windows.h>

#include <tlhelp32.h>

#include <vector>

#include "platform/internal.h"
#include "platform/process.h"

namespace process {

namespace {

bool g_assignment_fails = false;  // the tests' stand-in for Windows 7's nested jobs
DWORD g_last_flags = 0;

// How long the reader may go on after the child's end for what is still in the pipe.
constexpr DWORD kDrainAfterEndMs = 2000;

struct Reader {
  HANDLE pipe;
  OutputSink* output;
};

DWORD WINAPI ReadPipe(void* argument) {
  const Reader* reader = static_cast<Reader*>(argument);
  char chunk[65536];
  DWORD got = 0;
  int failures = 0;
  for (;;) {
    if (ReadFile(reader->pipe, chunk, sizeof chunk, &got, nullptr)) {
      failures = 0;
      if (got > 0) reader->output->Append(chunk, got);
      continue;
    }
    // Every writer gone, or the read cancelled, ends the pipe; any other failure is tried
    // again a few times.
    const DWORD error = GetLastError();
    if (error == ERROR_BROKEN_PIPE || error == ERROR_OPERATION_ABORTED || ++failures > 100) break;
    Sleep(1);
  }
  return 0;
}

ULONGLONG CreationTime(HANDLE process) {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return static_cast<ULONGLONG>(created.dwHighDateTime) << 32 | created.dwLowDateTime;
}

// Ends the processes that descend from the root, the deepest first. A process counts as a
// descendant only when it was created after its parent: an id that was reused by a later
// process never names an older one.
void EndDescendants(DWORD root, ULONGLONG root_created) {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  struct Entry {
    DWORD id, parent;
  };
  std::vector<Entry> entries;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
    entries.push_back({entry.th32ProcessID, entry.th32ParentProcessID});
  CloseHandle(snapshot);

  struct Found {
    DWORD id;
    ULONGLONG created;
  };
  std::vector<Found> found{{root, root_created}};
  for (size_t i = 0; i < found.size(); ++i) {
    for (const Entry& e : entries) {
      if (e.parent != found[i].id || e.id == root) continue;
      const HANDLE process =
          OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, e.id);
      if (!process) continue;
      const ULONGLONG created = CreationTime(process);
      CloseHandle(process);
      bool known = false;
      for (const Found& f : found) known = known || f.id == e.id;
      if (!known && created >= found[i].created) found.push_back({e.id, created});
    }
  }
  for (size_t i = found.size(); i-- > 1;) {
    const HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, found[i].id);
    if (!process) continue;
    if (CreationTime(process) == found[i].created) TerminateProcess(process, 1);
    CloseHandle(process);
  }
}

}  // namespace

namespace seams {
void SetJobAssignmentFails(bool fails) { g_assignment_fails = fails; }
unsigned long LastCreationFlags() { return g_last_flags; }
}  // namespace seams

ending::Ending RunChild(const std::string& command_line, unsigned long limit_ms,
                        OutputSink* capture) {
  ending::Ending outcome = ending::Of(ending::What::kCannotStart);
  SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &security, 0)) {
    outcome.detail = "CreatePipe: error " + std::to_string(GetLastError());
    return outcome;
  }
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

  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (job) SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);

  // Suspended until it sits in its job, so that nothing it starts escapes the job. Where this
  // program runs in a job that allows it, the child leaves that job for its own; where that
  // job forbids it, the start fails and is made again without.
  // CREATE_NO_WINDOW: where Windows Terminal is the console, SW_HIDE alone may still show a
  // console child in a terminal window, which a pupil could close.
  const DWORD base = CREATE_SUSPENDED | CREATE_NO_WINDOW;
  PROCESS_INFORMATION process{};
  BOOL created = FALSE;
  DWORD start_error = 0;
  for (DWORD flags : {base | CREATE_BREAKAWAY_FROM_JOB, base}) {
    std::string buffer = command_line;  // CreateProcessA may write into its command line
    buffer.push_back('\0');
    g_last_flags = flags;
    created = CreateProcessA(nullptr, &buffer[0], nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                             &startup, &process);
    // Where the outer job forbids leaving it the start fails (access denied); any failure of
    // the first start is tried once more without the flag, and the second one's stands.
    if (created) break;
    start_error = GetLastError();
  }
  CloseHandle(write_end);
  if (!created) {
    CloseHandle(read_end);
    if (job) CloseHandle(job);
    outcome.detail = "CreateProcess: error " + std::to_string(start_error);
    return outcome;
  }
  const bool in_job =
      job && !g_assignment_fails && AssignProcessToJobObject(job, process.hProcess) != 0;
  const ULONGLONG child_created = CreationTime(process.hProcess);

  Reader reader{read_end, capture};
  HANDLE drain = CreateThread(nullptr, 0, ReadPipe, &reader, 0, nullptr);
  ResumeThread(process.hThread);

  const DWORD waited = WaitForSingleObject(process.hProcess, limit_ms);
  const bool timed_out = waited != WAIT_OBJECT_0;
  // Whatever the child started ends with its step; past its limit, the child too. The child's
  // handle is still open, so its id cannot have been reused.
  if (in_job) {
    TerminateJobObject(job, 1);
  } else {
    if (timed_out) TerminateProcess(process.hProcess, 1);
    EndDescendants(process.dwProcessId, child_created);
  }
  WaitForSingleObject(process.hProcess, 5000);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  outcome = ending::Of(timed_out ? ending::What::kTimedOut : ending::What::kOk);
  if (timed_out) {
    outcome.limit_ms = limit_ms;
  } else if (code != 0) {
    outcome.what = ending::What::kFailed;
    outcome.status = static_cast<int>(code);
  }
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  if (drain) {
    // What is left in the pipe is read; a writer that escaped everything keeps it open, and
    // then the read is cancelled (again, should it fall between two reads).
    if (WaitForSingleObject(drain, kDrainAfterEndMs) == WAIT_TIMEOUT) {
      do {
        CancelSynchronousIo(drain);
      } while (WaitForSingleObject(drain, 50) == WAIT_TIMEOUT);
    }
    CloseHandle(drain);
  }
  CloseHandle(read_end);
  if (job) CloseHandle(job);
  return outcome;
}

}  // namespace process
