// The programs a tool starts: a toolchain step's hidden child with its output drained while it
// runs, a program started hidden and left alone, and a hand-off to a file opened the way the
// desktop shell opens it. One implementation per platform (child_*.cc, process_*.cc).
//
// Command lines are written as the host writes them, with backslashes; on Linux they are
// split by the Windows rules and their backslashes become slashes.
#ifndef LUMO_PLATFORM_PROCESS_H_
#define LUMO_PLATFORM_PROCESS_H_

#include <cstddef>
#include <string>

#include "base/ending.h"

namespace process {

// A wait limit of "no limit".
inline constexpr unsigned long kInfinite = 0xFFFFFFFFul;

// Where a child's standard output and standard error go, in the order written. Called from a
// reader thread while the child runs.
class OutputSink {
 public:
  virtual void Append(const char* bytes, size_t count) = 0;

 protected:
  ~OutputSink() = default;
};

// Starts one hidden child for the command line, drains its output into the sink, and waits for
// its end or its limit. A child still running at its limit is ended with every process it
// started, so it can write neither into the folder nor into the sink after its step was judged.
// The child's standard input is the null device (Windows) or this program's (Linux).
// How it ended: kOk (status 0), kFailed with its status, kCrashed with the exception code
// (Windows), kTimedOut with the limit, kClosed when the tool was closed meanwhile (the child
// ended at once), or kCannotStart (detail: what the system said, for the run log).
ending::Ending RunChild(const std::string& command_line, unsigned long limit_ms,
                        OutputSink* output);

// Starts the program of the command line hidden and does not wait for it. False when it
// could not be started (no such program, or not one this system can run).
bool StartHidden(const std::string& command_line);

// Starts a file the way the desktop shell opens it, visible, and waits for it to end: the
// verb (nullptr for the default action, "open"), the parameters as one command-line text.
// Windows: ShellExecuteEx; Linux: the file itself run with the parameters split by the
// Windows rules, backslashes turned into slashes as in the toolchain commands. Returns kOk with
// the program's exit status (-1 where the shell gives no process to wait for), or
// kHandOffNotStarted naming the file, with what the system said in the detail.
ending::Ending ShellRunAndWait(const std::string& file, const char* verb,
                               const std::string& parameters);

}  // namespace process

#endif  // LUMO_PLATFORM_PROCESS_H_
