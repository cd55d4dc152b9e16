// The run log: every run of a tool appends one block to logs/<tool>.log in the tool folder, or,
// when that folder cannot be written (a tool folder under Program Files), to the user's own
// log folder (host::UserLogFolder). It is what a teacher looks at when a pupil's download
// failed: the command line, the preparation, each step with its command and its end, the
// download's phases, every message box and console line shown, and the exit status.
//
// The log is written, never read by a run (except to keep its own size), and a log that
// cannot be written changes nothing: no message, no other ending. Only a regular file is a
// log (host::LogFile): a link, a FIFO or a device in its place leaves the run without one.
// The run holds the file and its lock (<tool>.lock beside it) from Begin to End, so two runs'
// blocks never mix. Nothing is recorded before Begin, so the --help and --version answers,
// which end before it, leave no block.
//
// A block is text in UTF-8 that begins on a line of its own with "==== <tool> <version>,
// <time>"; its other lines never begin so: every value's control characters (a line break in a
// folder's name, a terminal's escape) are written as escapes (\n, \x1b). The file keeps the last kKeptRuns runs and about kKeptBytes: it is cut
// when a run begins, so the run being written is never lost. What was recorded goes to the file
// at each step's end, before each message box (which may wait long for the pupil) and at End;
// the download's records wait in memory until then, so writing never slows the download.
#ifndef LUMO_PLATFORM_RUN_LOG_H_
#define LUMO_PLATFORM_RUN_LOG_H_

#include <cstddef>
#include <string>

namespace runlog {

inline constexpr size_t kKeptRuns = 20;
inline constexpr size_t kKeptBytes = size_t{1} << 20;
// Captured toolchain text recorded for one step at most.
inline constexpr size_t kStepTextBytes = 16384;

// Begins the run's block for the program ("stcprog"): the time, the program and its version,
// the command line, the tool folder, the system and its code page.
void Begin(const std::string& program);

// The same, with the log's folders given (tests): the tool folder (ending in its separator)
// and the user's log folder in the host's path form.
void BeginIn(const std::string& program, const std::string& tool_folder,
             const std::string& user_folder);

// A line of the block (UTF-8), after the time since Begin.
void Note(const std::string& utf8);

// Text of several lines (UTF-8, such as a step's captured output), each line indented under
// the last note; at most max bytes of it, with a line saying how much was left out.
void Text(const std::string& utf8, size_t max);

// A message box or a console line as the pupil saw it (UTF-8); written out at once.
void Shown(const std::string& what, const std::string& utf8);

// The window's status line (UTF-8); recorded only when it changes.
void Status(const std::string& utf8);

// Writes what was recorded so far.
void Flush();

// Records the exit status and writes the block's end; returns the status.
int End(int status);

}  // namespace runlog

#endif  // LUMO_PLATFORM_RUN_LOG_H_
