// Windows side of the step's child: CreateProcessA with a start-up block of its own (hidden,
// no console window of its own, standard input from the null device, standard output and
// standard error to a pipe, and only those two handles inherited), each child in a job object
// so that it can be ended with everything it started, and a reader thread draining the pipe
// into the capture.
//
// Where the job cannot be used (Windows 7 refuses to put a process into a second job, and a
// program there often runs in one already: the compatibility assistant's, a host's, a
// launcher's), the processes the child starts are looked for while it runs, each held open
// from the moment it is seen so that its id cannot pass to another process, and all of them
// are ended with the step. Once the child is judged, nothing is waited for without a bound: a
// process that escaped both keeps the pipe open, so the reader's blocked read is cancelled.
//
// A close of the window tool and the console's Ctrl+C end the running step at once
// (StopSteps). In the window tools the child is watched by a thread of its own while the
// window handles its messages (g_window_wait), so that a modal loop of the window (its system
// menu, a caption drag, the About box) holds neither the step's limit nor its end.
#include <windows.h>

#include <tlhelp32.h>

#include <mutex>
#include <vector>

#include "platform/internal.h"
#include "platform/process.h"

namespace process {

void (*g_window_wait)(void* object) = nullptr;

namespace {

bool g_assignment_fails = false;     // the tests' stand-in for Windows 7's nested jobs
bool g_handle_list_refused = false;  // the tests' stand-in for a system that refuses the list
DWORD g_last_flags = 0;

// Without a job: how often the processes are looked at for what the step's processes started.
constexpr DWORD kLookEveryMs = 100;
// Without a job, at the step's end: how long the ended processes are given to be gone before
// the list is looked at again for what they started meanwhile, and how many times.
constexpr DWORD kEndedWithinMs = 1000;
constexpr int kEndingRounds = 4;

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

// A process of the step's tree, held open.
struct Member {
  HANDLE process;
  DWORD id;
  ULONGLONG created;
};

// The running step: its child, the job or, without one, every process of its tree seen so
// far (the child first).
struct Step {
  HANDLE job = nullptr;
  bool in_job = false;
  std::vector<Member> tree;
  bool stopped = false;  // ended by StopSteps
};

// Guards the running step (its tree grows on the watching thread while a close or the
// console's break may end it from another) and the stop.
std::mutex g_lock;
Step* g_running = nullptr;
bool g_stopped = false;

// Adds to the tree every process whose parent is in it and that was created after that
// parent (an older process may have had the parent's id before it), held open from here on.
// True when one was added.
bool LookForDescendants(Step* step) {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  struct Entry {
    DWORD id, parent;
  };
  std::vector<Entry> entries;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
    entries.push_back({entry.th32ProcessID, entry.th32ParentProcessID});
  CloseHandle(snapshot);

  std::vector<Member>& tree = step->tree;
  const auto member = [&tree](DWORD id) -> const Member* {
    for (const Member& m : tree)
      if (m.id == id) return &m;
    return nullptr;
  };
  bool added = false;
  // A process may be listed before its parent: the list is gone through until it gives no
  // more.
  for (bool more = true; more;) {
    more = false;
    for (const Entry& e : entries) {
      const Member* parent = member(e.parent);
      if (!parent || member(e.id)) continue;
      const ULONGLONG parent_created = parent->created;
      const HANDLE process = OpenProcess(
          PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, e.id);
      if (!process) continue;
      const ULONGLONG created = CreationTime(process);
      if (created < parent_created) {
        CloseHandle(process);
        continue;
      }
      tree.push_back({process, e.id, created});
      added = more = true;
    }
  }
  return added;
}

// Ends the step's processes: the job, or every process of the tree, the child only with_child
// (past its limit, or stopped). Without a job the ended processes are waited for a little and
// the list is looked at again for what they started meanwhile. Called with the lock held.
void EndTree(Step* step, bool with_child) {
  if (step->in_job) {
    TerminateJobObject(step->job, 1);
    return;
  }
  if (with_child) TerminateProcess(step->tree[0].process, 1);
  LookForDescendants(step);
  for (int round = 0; round < kEndingRounds; ++round) {
    for (size_t i = 1; i < step->tree.size(); ++i) TerminateProcess(step->tree[i].process, 1);
    const ULONGLONG until = GetTickCount64() + kEndedWithinMs;
    for (size_t i = 1; i < step->tree.size(); ++i) {
      const ULONGLONG now = GetTickCount64();
      WaitForSingleObject(step->tree[i].process, now < until ? static_cast<DWORD>(until - now) : 0);
    }
    if (!LookForDescendants(step)) return;
  }
}

// The exception codes with which Windows ends a program that crashed: an NTSTATUS of error
// severity that is not a program's own code (0xC0000005 an access violation, 0xC00000FD a
// stack overflow, 0xC0000409 a stack buffer overrun), the debugging exceptions of warning
// severity a program may die of, and a C++ exception that nothing caught. A program's own
// negative status (exit(-1): 0xFFFFFFFF) carries the customer bit and is no crash; nor is the
// end by Ctrl+C.
bool IsCrash(DWORD code) {
  constexpr DWORD kControlCExit = 0xC000013A;
  constexpr DWORD kUncaughtCxxException = 0xE06D7363;  // the C++ runtime's, nothing caught it
  if ((code & 0xE0000000) == 0xC0000000) return code != kControlCExit;
  return code == 0x80000002 || code == 0x80000003 || code == 0x80000004 ||
         code == kUncaughtCxxException;
}

// The child's start-up block, built from nothing. Nothing of this program's own block may
// reach the child: a host that started the tool through a C runtime's spawn put the
// runtime's table of descriptors into it (lpReserved2), and the child's runtime would write
// where that table says rather than into the pipe; the title and the host's standard input
// are not the child's either. Only the two handles of the block are inherited, each once,
// where the system takes a list of them (PROC_THREAD_ATTRIBUTE_HANDLE_LIST, Vista and later):
// the host's own inheritable handles reach no compiler.
class StartUp {
 public:
  StartUp(HANDLE input, HANDLE output) : handles_{output, input} {
    info_.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    info_.StartupInfo.wShowWindow = SW_HIDE;
    info_.StartupInfo.hStdInput = input;
    info_.StartupInfo.hStdOutput = output;
    info_.StartupInfo.hStdError = output;
    if (g_handle_list_refused) return;
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    const auto list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (size == 0 || !InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
    listed_ = true;
    const DWORD count = input ? 2 : 1;
    if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_,
                                   count * sizeof(HANDLE), nullptr, nullptr))
      return;
    info_.lpAttributeList = list;
  }
  ~StartUp() {
    if (listed_)
      DeleteProcThreadAttributeList(
          reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data()));
  }
  StartUp(const StartUp&) = delete;
  StartUp& operator=(const StartUp&) = delete;

  // Whether the block carries the list of handles.
  bool Listed() const { return info_.lpAttributeList != nullptr; }

  // The block with or without the list; the creation flag that goes with it.
  STARTUPINFOA* Block(bool with_list) {
    info_.StartupInfo.cb = with_list ? sizeof info_ : sizeof info_.StartupInfo;
    return &info_.StartupInfo;
  }
  static DWORD Flag(bool with_list) { return with_list ? EXTENDED_STARTUPINFO_PRESENT : 0; }

 private:
  STARTUPINFOEXA info_{};
  HANDLE handles_[2];
  std::vector<char> storage_;
  bool listed_ = false;
};

// Starts the child suspended. Where this program runs in a job that allows it, the child
// leaves that job for its own; where that job forbids it, the start fails (access denied) and
// is made again without. A system that refuses the list of handles gets the start again with
// plain inheritance. The last start's failure stands.
BOOL Start(const std::string& command_line, StartUp* startup, PROCESS_INFORMATION* process,
           DWORD* error) {
  // CREATE_NO_WINDOW: where Windows Terminal is the console, SW_HIDE alone may still show a
  // console child in a terminal window, which a pupil could close.
  const DWORD base = CREATE_SUSPENDED | CREATE_NO_WINDOW;
  for (const bool with_list : {true, false}) {
    if (with_list && !startup->Listed()) continue;
    for (const DWORD leave : {static_cast<DWORD>(CREATE_BREAKAWAY_FROM_JOB), DWORD{0}}) {
      std::string buffer = command_line;  // CreateProcessA may write into its command line
      buffer.push_back('\0');
      g_last_flags = base | leave | StartUp::Flag(with_list);
      if (CreateProcessA(nullptr, &buffer[0], nullptr, nullptr, TRUE, g_last_flags, nullptr,
                         nullptr, startup->Block(with_list), process))
        return TRUE;
      *error = GetLastError();
    }
  }
  return FALSE;
}

// What the step's wait needs, on whichever thread it runs.
struct Watch {
  Step* step;
  PROCESS_INFORMATION process;
  unsigned long limit_ms;
  HANDLE drain;
  ending::Ending outcome;
};

// Waits for the child's end or its limit (without a job, looking for what the step's
// processes start meanwhile), ends what is left of the step, and waits a bounded time for the
// rest of the output.
void WaitForChild(Watch* w) {
  Step* step = w->step;
  const HANDLE child = w->process.hProcess;
  const ULONGLONG start = GetTickCount64();
  bool timed_out = false;
  for (;;) {
    DWORD wait = INFINITE;
    if (w->limit_ms != kInfinite) {
      const ULONGLONG spent = GetTickCount64() - start;
      wait = spent < w->limit_ms ? static_cast<DWORD>(w->limit_ms - spent) : 0;
    }
    if (!step->in_job && wait > kLookEveryMs) wait = kLookEveryMs;
    const DWORD waited = WaitForSingleObject(child, wait);
    if (waited == WAIT_OBJECT_0) break;
    if (waited != WAIT_TIMEOUT ||
        (w->limit_ms != kInfinite && GetTickCount64() - start >= w->limit_ms)) {
      timed_out = true;
      break;
    }
    if (!step->in_job) {
      std::lock_guard<std::mutex> guard(g_lock);
      LookForDescendants(step);
    }
  }
  bool stopped;
  {
    // Whatever the child started ends with its step; past its limit, the child too. The
    // child's handle is still open, so its id cannot have been reused.
    std::lock_guard<std::mutex> guard(g_lock);
    g_running = nullptr;
    stopped = step->stopped;
    EndTree(step, timed_out);
  }
  WaitForSingleObject(child, 5000);
  DWORD code = 0;
  GetExitCodeProcess(child, &code);
  ending::Ending& outcome = w->outcome;
  if (stopped) {
    outcome = ending::Of(ending::What::kClosed);
  } else if (timed_out) {
    outcome = ending::Of(ending::What::kTimedOut);
    outcome.limit_ms = w->limit_ms;
  } else if (code != 0) {
    outcome = ending::Of(IsCrash(code) ? ending::What::kCrashed : ending::What::kFailed);
    outcome.status = static_cast<int>(code);
  } else {
    outcome = ending::Of(ending::What::kOk);
  }
  if (w->drain) {
    // What is left in the pipe is read; a writer that escaped everything keeps it open, and
    // then the read is cancelled (again, should it fall between two reads).
    if (WaitForSingleObject(w->drain, kDrainAfterEndMs) == WAIT_TIMEOUT) {
      do {
        CancelSynchronousIo(w->drain);
      } while (WaitForSingleObject(w->drain, 50) == WAIT_TIMEOUT);
    }
  }
}

DWORD WINAPI WatchChild(void* argument) {
  WaitForChild(static_cast<Watch*>(argument));
  return 0;
}

}  // namespace

namespace seams {
void SetJobAssignmentFails(bool fails) { g_assignment_fails = fails; }
void SetHandleListRefused(bool refused) { g_handle_list_refused = refused; }
unsigned long LastCreationFlags() { return g_last_flags; }
void ForgetStop() {
  std::lock_guard<std::mutex> guard(g_lock);
  g_stopped = false;
}
}  // namespace seams

void StopSteps() {
  std::lock_guard<std::mutex> guard(g_lock);
  g_stopped = true;
  if (!g_running) return;
  g_running->stopped = true;
  EndTree(g_running, true);
}

bool StepsStopped() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_stopped;
}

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
  // A child that reads its standard input reads its end at once, rather than the host's
  // input or a console it has not got.
  HANDLE input = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &security,
                             OPEN_EXISTING, 0, nullptr);
  if (input == INVALID_HANDLE_VALUE) input = nullptr;

  Step step;
  step.job = CreateJobObjectA(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (step.job)
    SetInformationJobObject(step.job, JobObjectExtendedLimitInformation, &limits, sizeof limits);

  Watch watch{&step, {}, limit_ms, nullptr, {}};
  PROCESS_INFORMATION& process = watch.process;
  BOOL created;
  DWORD start_error = 0;
  {
    // Held from the start until the step is known, so that a close or a break meanwhile
    // waits for it and then ends it.
    std::lock_guard<std::mutex> guard(g_lock);
    {
      StartUp startup(input, write_end);
      created = Start(command_line, &startup, &process, &start_error);
    }
    if (created) {
      // Suspended until it sits in its job, so that nothing it starts escapes the job.
      step.in_job = step.job && !g_assignment_fails &&
                    AssignProcessToJobObject(step.job, process.hProcess) != 0;
      step.tree.push_back({process.hProcess, process.dwProcessId, CreationTime(process.hProcess)});
      g_running = &step;
      if (g_stopped) {
        step.stopped = true;
        EndTree(&step, true);
      }
    }
  }
  CloseHandle(write_end);
  if (input) CloseHandle(input);
  if (!created) {
    CloseHandle(read_end);
    if (step.job) CloseHandle(step.job);
    outcome.detail = "CreateProcess: error " + std::to_string(start_error);
    return outcome;
  }

  Reader reader{read_end, capture};
  watch.drain = CreateThread(nullptr, 0, ReadPipe, &reader, 0, nullptr);
  ResumeThread(process.hThread);

  // The window tools' window handles its messages while a thread of its own watches the
  // child; the console tools wait here.
  HANDLE watcher =
      g_window_wait ? CreateThread(nullptr, 0, WatchChild, &watch, 0, nullptr) : nullptr;
  if (watcher) {
    g_window_wait(watcher);
    WaitForSingleObject(watcher, INFINITE);
    CloseHandle(watcher);
  } else {
    WaitForChild(&watch);
  }

  for (size_t i = 1; i < step.tree.size(); ++i) CloseHandle(step.tree[i].process);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  if (watch.drain) CloseHandle(watch.drain);
  CloseHandle(read_end);
  if (step.job) CloseHandle(step.job);
  return watch.outcome;
}

}  // namespace process
