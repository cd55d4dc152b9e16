// What the platform files share with each other and nothing else may use.
#ifndef LUMO_PLATFORM_INTERNAL_H_
#define LUMO_PLATFORM_INTERNAL_H_

#include <csignal>
#include <string>
#include <vector>

namespace host {

// Every message box passes here before it is shown: it goes into the run log, and into the
// LUMO_MSGBOX_LOG file of an unattended run (README.md, "Unattended runs"; title in GBK, text
// already in UTF-8). True when the box went to that file and must not be shown.
bool LogMessageBox(const std::string& title, const std::string& utf8_text);

// One line on standard output (the bytes, then a line end), not recorded in the run log: the
// Linux window's status lines and bar, and the boxes' own text, which the log has as boxes.
void WriteConsoleLine(const std::string& bytes);

// The running program's own path as the file calls take it (Windows: in the system's code page,
// its folder by the short form where its name does not fit); empty when it cannot be found.
// ToolFolder and ProgramFile split it at its last separator.
std::string ProgramPath();
bool IsSeparator(char c);

// Shown after a message box's text on a terminal (GBK).
inline constexpr char kPressEnter[] = "按回车键继续……";

}  // namespace host

namespace process {

// Linux program lookup: the tools name programs the Windows way ("bin\\gcc.exe", "sdcc").
// The program as a path to start, or empty text when there is none: a name with a slash is
// taken as it stands, any other is looked up in PATH. A name ending in ".exe" is also found
// without that ending.
std::string FindProgram(const std::string& name);

// A command line as the tools write it, as arguments for an argument vector: split by the
// Windows rules, every backslash turned into a slash.
std::vector<std::string> NativeArguments(const std::string& command_line);

// The name a program found by FindProgram is started by: the name given, without the ".exe"
// that the file found lacks. Programs find their companions by it (SDCC its preprocessor, next
// to itself and with its own ending).
std::string ArgumentZero(const std::string& given, const std::string& found);

}  // namespace process

namespace serial_posix {
// Linux, for the tests only: the open of the serial device (root, as the tests run, is never
// refused one).
extern int (*g_open)(const char* path, int flags);
}  // namespace serial_posix

namespace process {

// Linux: the signal that closed the tool (the terminal's interrupt or hang-up, a termination
// request), 0 while none came; a running step's child is then ended with its process group at
// once.
extern volatile std::sig_atomic_t g_interrupted;

// How long the reader may go on after a step's child has ended for what is still in the pipe
// (a process the child started may hold it open past its end).
inline constexpr unsigned kDrainAfterEndMs = 2000;

// Windows: the tool is being closed (the window tools' window while they work, the console's
// Ctrl+C, Ctrl+Break or its close): the running step's child ends at once with everything it
// started, as does the child of any step started after, and RunChild returns kClosed. Safe
// on any thread. The hand-offs are left to end on their own.
void StopSteps();
// Windows: StopSteps was called.
bool StepsStopped();

// Windows: how a step's child and a hand-off are waited for while the window tools' window
// runs: until the object (a HANDLE) is signalled, with the window's messages handled
// meanwhile. Put in place by the window; null (a plain wait) in the console tools.
extern void (*g_window_wait)(void* object);

// Windows, for the tests only: what Wine cannot show of the children's start.
namespace seams {
// Makes the children's job assignment fail, as Windows 7 does for a program that already
// runs in a job.
void SetJobAssignmentFails(bool fails);
// Makes the start with the list of inherited handles fail, as a system without it would, so
// that the children start with plain inheritance.
void SetHandleListRefused(bool refused);
// The creation flags of the last child's start.
unsigned long LastCreationFlags();
// Forgets StopSteps, so that the steps after it run again.
void ForgetStop();
}  // namespace seams

}  // namespace process

#endif  // LUMO_PLATFORM_INTERNAL_H_
