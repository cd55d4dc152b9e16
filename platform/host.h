// What the tools need from the operating system besides processes, ports and windows:
// files by the host's paths, folders, drives, the environment, console and message-box text
// and code-page conversion. One implementation per platform (host_*_win32.cc,
// host_*_posix.cc); tool code calls only these.
//
// Paths are written as the host writes them, with backslashes; on Linux they become slashes.
#ifndef LUMO_PLATFORM_HOST_H_
#define LUMO_PLATFORM_HOST_H_

#include <cstdio>
#include <string>
#include <vector>

#include "core/ending.h"

namespace host {

// Called first by every tool. Windows: the system's error boxes are off for the tool and for
// every program it starts (a crashing compiler ends its step at once instead of waiting behind
// the system's "stopped working" box; a drive without its medium or a write-protected one
// fails the call instead of asking), and the console's Ctrl+C, Ctrl+Break and close end the
// running step's child with everything it started before the program ends. Linux: nothing.
void BeginTool();

// fopen of a host path. nullptr when it cannot be opened.
std::FILE* OpenFile(const std::string& path, const char* mode);

// The whole file as raw bytes. False when it cannot be opened or read.
bool ReadFileBytes(const std::string& path, std::string* bytes);

// Replaces the file with the bytes (binary, no terminating zero). False on any failure.
bool WriteFileBytes(const std::string& path, const std::string& bytes);

// UTF-8 text to code page 936 (GBK), whatever the system's own code page is. Every character
// that GBK cannot hold becomes one '?': invalid UTF-8, characters outside the Basic
// Multilingual Plane, private-use characters and those GBK lacks. Nothing is best-fitted.
std::string Utf8ToGbk(const std::string& utf8);

// The command line of this process as one text, the program name first (Windows: as the
// process received it; Linux: the arguments joined by the Windows rules).
std::string CommandLine();

// A variable of this process's environment, which the programs it starts inherit. *present
// tells whether it is set at all (an unset variable reads as empty).
std::string GetEnvironment(const std::string& name, bool* present = nullptr);
bool SetEnvironment(const std::string& name, const std::string& value);

// The program search path: its variable ("path" on Windows, "PATH" on Linux) and the
// separator of its entries.
std::string SearchPathVariable();
char SearchPathSeparator();

// The host path as this platform's own calls take it (Linux: backslashes become slashes),
// for texts that leave the host layer, such as an entry of the search path.
std::string NativePath(const std::string& path);
// Makes the folder the current folder, which started programs inherit. False on failure.
bool SetCurrentFolder(const std::string& path);

// The GBK text in UTF-8 (the Linux console's and the message-box log's encoding).
std::string GbkToUtf8(const std::string& gbk);

// The folder of the running program, ending in the platform's separator ("C:\Tools\",
// "/opt/tools/"). The tools build every path from it. Empty when it cannot be found.
std::string ToolFolder();

// The file name of the running program ("stcprog.exe", "stcprog"); empty when it cannot be
// found.
std::string ProgramFile();

// The file-system folder of the user's desktop, without a trailing separator; empty text
// when there is none.
std::string DesktopFolder();

// True when the file can be opened for reading (it is closed again at once).
bool FileExists(const std::string& path);

// True when the path names a folder.
bool FolderExists(const std::string& path);

// Makes the folder and any of its parents that are missing. True when it exists afterwards.
bool MakeFolders(const std::string& path);

// The current folder, as the platform writes it; empty when it cannot be found.
std::string CurrentFolder();

// The user's own folder for the run logs, without a trailing separator: Windows
// "%LOCALAPPDATA%\LumoBlock\logs"; Linux "$XDG_STATE_HOME/lumoblock", else
// "~/.local/state/lumoblock". Empty when the system names no such folder. It may not exist yet.
std::string UserLogFolder();

// A clock that only goes forward, in milliseconds from an arbitrary start (Windows: the
// system's tick, about 16 ms fine; Linux: the monotonic clock).
unsigned long long Milliseconds();

// The system, the program's build and the code page or locale, in one line of UTF-8 (for the
// run log): "Windows 10.0 build 19045, 32-bit program on 64-bit Windows, code page 936".
std::string SystemDescription();

// The longest path this system's file calls take, as PathLength counts (Windows' ANSI calls:
// 259, the MAX_PATH of 260 with its terminating zero; Linux: PATH_MAX less one). A longer
// path opens nothing, whatever is there.
size_t LongestPath();
// The length of a path as this system's file calls count it: Windows, in UTF-16 characters
// after the conversion from the system's code page (a Chinese folder name counts once a
// character, not twice); Linux, in bytes.
size_t PathLength(const std::string& path);
// True when the path is longer than LongestPath.
inline bool PathTooLong(const std::string& path) { return PathLength(path) > LongestPath(); }

// Deletes the file; a missing file is no error and nothing is reported.
void RemoveFile(const std::string& path);

// Copies the file, replacing one already at the destination, and has it written to its medium
// before it returns. False on any failure (without a box of the system's: a medium pulled out
// or write-protected fails the call).
bool CopyFileReplacing(const std::string& from, const std::string& to);

// The roots of the drives the system lists, in its order ("A:\", "C:\", ... on Windows;
// the mount points of block devices on Linux).
std::vector<std::string> DriveRoots();

enum class DriveKind { kNoRootDir, kRemovable, kRemovableWithoutMedium, kOther };
// What the root is now: gone (no root directory), a removable drive with its medium, one
// without (an empty card-reader slot), or anything else, such as a fixed disk or a mount point
// that this user cannot list (Linux).
DriveKind KindOfDrive(const std::string& root);

// Console text. Fixed texts are GBK and are written as the platform shows them (Windows:
// the bytes as they are, the system's ANSI code page; Linux: UTF-8). Captured toolchain
// output is written unchanged. Each call writes one line: the text, then a line end.
void PrintFixedLine(const std::string& gbk);
void PrintRawLine(const std::string& bytes);
// A fixed GBK text as the console shows it (PrintFixedLine is PrintRawLine of this).
std::string ConsoleText(const std::string& gbk);
// A text of the tools' own pieces and the system's as one console text: the own pieces as
// ConsoleText gives them, the system's as they are.
std::string ConsoleBytes(const ending::Text& text);
// One line of such a text: PrintFixedLine when every piece is the tools' own, else
// PrintRawLine of its console bytes.
void PrintLine(const ending::Text& text);

// The title of the console window (Windows) or terminal (Linux) while a console tool works,
// saying which step runs (GBK). Only when standard output is a real console or a terminal:
// through a pipe or into a file nothing is written and nothing changes. The first
// SetWorkTitle keeps the old title (Linux: on the terminal's title stack); RestoreTitle gives
// it back, and does nothing when no title was set.
//
// Linux: while a work title stands, the terminal's interrupt (Ctrl+C), its hang-up (the window
// closed) and a termination request end the running step's child at once and make
// WorkInterrupted() true; RestoreTitle then ends the program as that signal ends a program, once
// the old title is back. Windows: the console's Ctrl+C, Ctrl+Break and close end the running
// step's child with everything it started at any time (see BeginTool) and make
// WorkInterrupted() true, and the system then ends the program.
void SetWorkTitle(const std::string& gbk);
bool WorkInterrupted();
void RestoreTitle();

// A message box with an information icon and an OK button; returns when it is closed.
// Title and text are GBK. When the environment variable LUMO_MSGBOX_LOG names a file, the
// box is not shown: its title and text are appended to that file in UTF-8, one box per line
// as title, a tab, the text (line ends inside the text written as \n), and it returns as if
// OK were pressed. On Linux a shown box is its text on standard output, followed by a wait
// for Enter when standard input and output are terminals.
void ShowMessageBox(const std::string& title, const std::string& text);

// The answer to --help or --version (GBK): on the console the program was started from (a
// window program on Windows attaches to its parent's console), else, with no console at all,
// in a message box with the title.
void ShowInfo(const std::string& title, const std::string& gbk);

// Console text (captured toolchain output, ConsoleText) in UTF-8: Windows converts from the
// system's ANSI code page, Linux has it already.
std::string ConsoleToUtf8(const std::string& bytes);

}  // namespace host

#endif  // LUMO_PLATFORM_HOST_H_
