// The endings of the tools as the pupil sees them, written once: for each tool and each cause,
// the ending the run comes to, the status line, the exact text of the message box or the
// console, and what the run log says of it. The unit test of the tools' tables renders each
// ending and compares; the end-to-end pass makes each cause happen in a real run of the tool
// (on Linux and, for the Windows programs, under Wine) and compares what the run showed.
#ifndef LUMO_TESTS_SUPPORT_ENDING_CASES_H_
#define LUMO_TESTS_SUPPORT_ENDING_CASES_H_

#include <string>
#include <vector>

#include "base/ending.h"

namespace endings {

// How an end-to-end run makes the ending happen.
enum class Cause {
  kCompileError,            // the pupil's program uses a name it never defined, on line 5
  kLinkError,               // it calls a function it never wrote, on line 5
  kCompilerMissing,         // the tool folder has no compiler
  kCompileHangs,            // the compiler hangs until its limit
  kCompilerCrashes,         // the compiler crashes (an access violation)
  kConvertFailsSilently,    // the converter ends with status 1 and prints nothing
  kProgramPathTooLong,      // the program's path is too long (the tools' folder check comes first)
  kToolFolderTooLong,       // the tool folder is too deep for the longest path the tool uses
  kFolderNameUnusable,      // the tool folder's name holds what the hand-offs cannot take
  kFontMissing,             // the program draws 16-pixel text and ziku3.bin is not there
  kProgramNotAFile,         // the user program's path is a FIFO
  kProgramFileTooLarge,     // the user program's file is larger than 64 MB
  kImageShort,              // the converter ends well but leaves a short image (a full disk)
  kPortMissing,             // COM3 leads nowhere
  kPortTaken,               // another program holds COM3
  kPortNotAllowed,          // this user may not open COM3's device
  kNoBoard,                 // nothing answers on COM3
  kBoardSilentAfterErase,   // the board answers until the erase, then falls silent
  kAdapterPulledOut,        // the board's line hangs up in the middle of the blocks
  kBuildFolderMissing,      // the module's SDK has no build folder
  kNoFirmware,              // the module's batch file makes no download file
  kDownloadProgramMissing,  // the tool folder has no download program
  kNoDesktop,               // the user has no desktop folder
  kDriveGone,               // a drive of the list is gone by the time of the copy
  kImageUnusable,           // the built image cannot be opened to be filled up
  kIspMissing,              // the tool folder has no ISP program
};

// Where the end-to-end pass can make the cause happen; kUnitOnly where it cannot (the tests
// run as root, whom no device refuses).
enum class Where { kBoth, kLinuxOnly, kWindowsOnly, kUnitOnly };

struct Case {
  const char* tool;
  Cause cause;
  Where where;
  // The ending the cause gives.
  ending::What what;
  ending::Step step = ending::Step::kNone;
  const char* program = "";  // the step's program
  int status = 0;            // its exit status
  bool printed = false;      // it printed something itself
  int line = 0;              // the pupil's line of the compiler's first error
  const char* hint = "";     // UTF-8: the diagnosis's sentence
  // The ending's path, written with backslashes; {T}: the tool folder. An end-to-end run whose
  // path depends on where it runs gives its own.
  const char* path = "";
  int port = 0;
  const char* group = "";  // kPortNotAllowed: the group to join
  // What the pupil sees (UTF-8). nullptr: the status line stays as it was.
  const char* status_line = nullptr;
  const char* status_after = nullptr;
  // The message box's or the console's text, exactly: {report} stands for what the steps
  // printed, {ports} for the port help of this PC, {path} for the ending's path as the
  // platform writes it, {limit} for the longest path the system opens.
  const char* text = "";
  // The run log's record of the ending, after "ending: ", with {path} as in the text.
  const char* logged = "";
};

// Every case, tool by tool.
const std::vector<Case>& Cases();

// The case's ending, as the tool's run comes to it: the path with the tool folder (ending in
// its separator) put in and written as the platform writes it, the hint in GBK, and report
// as what the steps printed.
ending::Ending EndingOf(const Case& c, const std::string& tool_folder, const std::string& report);

// A text of a case with its holes filled: {report} and {ports} as given, {path} with the
// ending's path (as the platform writes it), {named} with each of the path's characters joined
// by " 或 ", {limit} with the longest path the tool's system
// opens.
std::string Expand(const std::string& text, const std::string& path, const std::string& report,
                   const std::string& ports, size_t longest_path);

}  // namespace endings

#endif  // LUMO_TESTS_SUPPORT_ENDING_CASES_H_
