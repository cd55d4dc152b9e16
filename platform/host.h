// What the tools need from the operating system besides processes, ports and windows:
// files by the host's paths, folders, drives, the environment, console and message-box text
// and code-page conversion. One implementation per platform and subject (files_, drives_,
// environment_, console_ and encoding_win32.cc / _posix.cc), the common part in
// host_common.cc; tool code calls only these.
//
// Paths are written as the host writes them, with backslashes; on Linux they become slashes.
#ifndef LUMO_PLATFORM_HOST_H_
#define LUMO_PLATFORM_HOST_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/ending.h"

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

// How ReadRegularFile went.
enum class FileRead { kRead, kCannotOpen, kNotAFile, kTooLarge };
// The whole file as raw bytes, when it is a regular file of at most max bytes: a FIFO, a
// device or a folder is refused without waiting on it or reading it (kNotAFile), and a
// larger file before it is read (kTooLarge). kCannotOpen when it is not there or may not be
// read. For files that name their size (not /proc and /sys, whose size reads as 0).
FileRead ReadRegularFile(const std::string& path, size_t max, std::string* bytes);

// Puts the bytes in the file's place so that the file holds either its old contents or the new
// ones whole, whatever happens meanwhile (a full disk, a crash): the bytes go to a new file
// beside it, flushed to the disk, which then takes the file's name (Linux keeping its mode and
// owner). Where no new file can be made there or the rename fails (a file another program
// holds open on Windows), the file is written in place instead; a new file that the disk cannot
// take whole leaves the old one as it was. True when the file holds the bytes; *written says
// how many of them reached it.
bool ReplaceFileBytes(const std::string& path, const std::string& bytes, size_t* written);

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
// The characters that a folder on the search path or a batch file's own folder cannot hold
// here: Windows "%;" (cmd expands %~dp0 and splits the path at ';'), Linux ":".
std::string HandOffUnsafeCharacters();

// The host path as this platform's own calls take it (Linux: backslashes become slashes),
// for texts that leave the host layer, such as an entry of the search path.
std::string NativePath(const std::string& path);
// Makes the folder the current folder, which started programs inherit. False on failure.
bool SetCurrentFolder(const std::string& path);

// The GBK text in UTF-8 (the Linux console's and the message-box log's encoding).
std::string GbkToUtf8(const std::string& gbk);

// The folder of the running program, ending in the platform's separator ("C:\Tools\",
// "/opt/tools/"). The tools build every path from it. Empty when it cannot be found. Windows:
// in the system's code page, as the ANSI calls and the compilers take it; its short (8.3) form
// where a character of its name does not fit the code page (FitsCodePage).
std::string ToolFolder();

// The file name of the running program ("stcprog.exe", "stcprog"); empty when it cannot be
// found.
std::string ProgramFile();

// The file-system folder of the user's desktop, without a trailing separator; empty text
// when there is none. Windows: in the system's code page as ToolFolder is.
std::string DesktopFolder();

// Whether the folder can be named in the system's code page, as it is or by its short form, so
// that the ANSI programs the tools start can be given it. False only on Windows, for a name
// with characters the code page lacks (a Korean name on a Chinese system, a Chinese one on an
// English system) on a volume without short names; the folder's name then holds '?'.
enum class Folder { kTool, kDesktop };
bool FitsCodePage(Folder folder);

// True when the file can be opened for reading (it is closed again at once).
bool FileExists(const std::string& path);

// The file's size in bytes; -1 when it cannot be opened.
long long FileSize(const std::string& path);

// An exclusive lock on a file, made when it is missing, taken without waiting and held until
// the object goes or the process ends (the system then releases it, also when the process is
// killed). Its handle is never inherited by the programs the tool starts, so a program that
// runs on after the tool (the ISP program) does not hold it. Linux: flock; Windows: LockFileEx.
class FileLock {
 public:
  enum class State {
    kHeld,         // this process holds it
    kTaken,        // another process holds it
    kUnavailable,  // the file cannot be made or locked (a read-only folder, a share without locks)
  };
  explicit FileLock(const std::string& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  State state() const { return state_; }

 private:
  intptr_t handle_ = -1;
  State state_ = State::kUnavailable;
};

// A log file, held open for reading and writing while a run appends to it. It is opened only
// when it is a regular file and never through a link: a symbolic link (or, on Windows, a mount
// point; other reparse points such as a synced folder's files are files) or a FIFO or device
// planted in its place is refused without waiting on it, and the run then has no log. Made
// when missing, readable by all and writable by its owner at most (no more than the umask
// allows). Not inherited by the programs the tool starts.
class LogFile {
 public:
  explicit LogFile(const std::string& path);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
  bool is_open() const { return handle_ != -1; }
  // The whole file when it holds at most max bytes; false when it holds more or cannot be read.
  bool ReadAll(size_t max, std::string* bytes);
  // Makes the file hold just the bytes: written over its start, then cut to their length.
  bool Rewrite(const std::string& bytes);
  // Adds the bytes at the file's end.
  bool Append(const std::string& bytes);

 private:
  intptr_t handle_ = -1;
};

// True when the path names a folder.
bool FolderExists(const std::string& path);

// Makes the folder and any of its parents that are missing, with the mode's permissions at most
// (Linux; the umask takes from them). True when it exists afterwards.
bool MakeFolders(const std::string& path, unsigned mode = 0777);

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

// Console text, one line a call: the text, then a line end. The tools' own texts are GBK;
// what a program printed and what the system gave (a folder's name) is in the system's code
// page. On a real console (Windows) each piece is shown from its own encoding through the wide
// API, whatever the console's and the system's code pages are; through a pipe or into a file,
// which is what the host reads, the bytes go out as ConsoleBytes gives them. Linux writes
// UTF-8. The run log has the line in UTF-8 (TextToUtf8).
void PrintLine(const ending::Text& text);
// PrintLine of a text that is all the tools' own.
void PrintFixedLine(const std::string& gbk);
// A fixed GBK text as a pipe or a file gets it (Windows: the bytes as they are; Linux: UTF-8).
std::string ConsoleText(const std::string& gbk);
// A text of the tools' own pieces and the system's as a pipe or a file gets it: the own pieces
// as ConsoleText gives them, the system's as they are.
std::string ConsoleBytes(const ending::Text& text);
// The text in UTF-8, each piece from its own encoding: the tools' own from GBK, the system's
// from the system's code page (ConsoleToUtf8). What the run log and the message-box log keep.
std::string TextToUtf8(const ending::Text& text);

// The title of the console window (Windows) or terminal (Linux) while a console tool works,
// saying which step runs (GBK). Only when standard output is a real console or a terminal:
// through a pipe or into a file nothing is written and nothing changes. The first
// SetWorkTitle keeps the old title (Linux: on the terminal's title stack); RestoreTitle gives
// it back, and does nothing when no title was set.
//
// Linux: from the first SetWorkTitle on, on a terminal or not, the terminal's interrupt
// (Ctrl+C), its hang-up (the window closed) and a termination request (a host ending the tool)
// end the running step's child at once and make WorkInterrupted() true; RestoreTitle then ends
// the program as that signal ends a program, once the old title is back. Windows: the console's
// Ctrl+C, Ctrl+Break and close end the running step's child with everything it started at any time
// (see BeginTool) and make WorkInterrupted() true, and the system then ends the program.
void SetWorkTitle(const std::string& gbk);
bool WorkInterrupted();
void RestoreTitle();

// A message box with an information icon and an OK button; returns when it is closed.
// Title and text are GBK (the tools' own), shown through the wide API on any code page; in an
// unattended run (LUMO_MSGBOX_LOG: README.md, "Unattended runs") it goes to that file instead.
// On Linux a shown box is its text on standard output, followed by a wait for Enter when
// standard input and output are terminals.
void ShowMessageBox(const std::string& title, const std::string& text);

// The answer to --help or --version (GBK): on the console the program was started from (a
// window program on Windows attaches to its parent's console), else, with no console at all,
// in a message box with the title.
void ShowInfo(const std::string& title, const std::string& gbk);

// Text in the system's code page (what a program printed, a path the system gave) in UTF-8:
// Windows converts from the system's ANSI code page, Linux has it already.
std::string ConsoleToUtf8(const std::string& bytes);

}  // namespace host

#endif  // LUMO_PLATFORM_HOST_H_
