// Starts a program the way some hosts start the tools, for the end-to-end tests, waits for it
// and ends with its exit status.
//
//   host_launch [--crt FILE] [--job] [--break-after MS] PROGRAM [ARGUMENT...]
//
//   --crt FILE  the program's standard handles are FILE (opened for reading and writing, made
//               inheritable), and its start-up block carries the C runtime's table of file
//               descriptors 0 to 2 in lpReserved2, each open on FILE: what a host built on a
//               C runtime's spawn (Node.js and Electron among them) hands its children. A
//               program whose runtime reads the table writes there, whatever the standard
//               handles say. Without it the program gets this program's standard handles.
//   --job       the program starts suspended, is put into a job of this program's that sets
//               no limits, so that its processes may not leave it (no
//               JOB_OBJECT_LIMIT_BREAKAWAY_OK), and then runs: a host, a launcher or the
//               compatibility assistant that runs its programs in a job. The job ends nothing
//               when this program ends, so that what the program left running stays visible.
//   --break-after MS
//               the program shares a new console with this program, and Ctrl+C is pressed
//               in it after MS milliseconds (this program takes no notice); "break sent" is
//               printed then.
//
// Prints "cannot start" and ends with 255 when the program cannot be started.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Ctrl+C in the console is for the program.
BOOL WINAPI IgnoreBreak(DWORD) { return TRUE; }

// One argument as the Windows rules quote it.
std::wstring Quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

// The C runtime's descriptor table: the count, one flags byte a descriptor, then one handle a
// descriptor, packed.
std::vector<BYTE> DescriptorTable(HANDLE file) {
  constexpr int kCount = 3;
  constexpr BYTE kOpen = 0x01;  // FOPEN: the descriptor is open
  std::vector<BYTE> table(sizeof(int) + kCount * (1 + sizeof(HANDLE)));
  const int count = kCount;
  std::memcpy(table.data(), &count, sizeof count);
  for (int i = 0; i < kCount; ++i) {
    table[sizeof(int) + i] = kOpen;
    std::memcpy(table.data() + sizeof(int) + kCount + i * sizeof(HANDLE), &file, sizeof file);
  }
  return table;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const wchar_t* crt_file = nullptr;
  bool job = false;
  int break_after = -1;
  int at = 1;
  for (; at < argc && argv[at][0] == L'-'; ++at) {
    if (std::wstring(argv[at]) == L"--crt" && at + 1 < argc) {
      crt_file = argv[++at];
    } else if (std::wstring(argv[at]) == L"--job") {
      job = true;
    } else if (std::wstring(argv[at]) == L"--break-after" && at + 1 < argc) {
      break_after = _wtoi(argv[++at]);
    } else {
      break;
    }
  }
  if (at >= argc) {
    std::printf("usage: host_launch [--crt FILE] [--job] PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  std::wstring line;
  for (int i = at; i < argc; ++i) line += (i > at ? L" " : L"") + Quoted(argv[i]);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  std::vector<BYTE> table;
  if (crt_file) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE file =
        CreateFileW(crt_file, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherited, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      std::printf("cannot open the file\n");
      return 255;
    }
    startup.hStdInput = startup.hStdOutput = startup.hStdError = file;
    table = DescriptorTable(file);
    startup.cbReserved2 = static_cast<WORD>(table.size());
    startup.lpReserved2 = table.data();
  } else {
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  }

  const HANDLE outer = job ? CreateJobObjectW(nullptr, nullptr) : nullptr;
  DWORD flags = job ? CREATE_SUSPENDED : 0;
  if (break_after >= 0) {
    // A console of its own, in which the events can be made (a handler of ours, not the
    // inherited "ignore Ctrl+C", keeps this program going).
    FreeConsole();
    AllocConsole();
    SetConsoleCtrlHandler(IgnoreBreak, TRUE);
  }
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, flags, nullptr, nullptr, &startup,
                      &process)) {
    std::printf("cannot start (error %lu)\n", GetLastError());
    return 255;
  }
  if (job && !AssignProcessToJobObject(outer, process.hProcess)) {
    std::printf("cannot put the program into the job (error %lu)\n", GetLastError());
    TerminateProcess(process.hProcess, 255);
    return 255;
  }
  ResumeThread(process.hThread);
  if (break_after >= 0 && WaitForSingleObject(process.hProcess, break_after) == WAIT_TIMEOUT) {
    std::printf("break %s\n", GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) ? "sent" : "not sent");
    std::fflush(stdout);
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 255;
  GetExitCodeProcess(process.hProcess, &code);
  return static_cast<int>(code);
}
