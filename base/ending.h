// How a run, or one stage of it, ended: one small value that the platform calls, the step
// runner, the build and the delivery hand up to the tool. Each tool has one table (its
// endings file) that turns the value into what the pupil sees (a message box or a console
// line, and the status line) and into the run log's record of it.
//
// A leaf: it depends on nothing, so that the platform files can hand endings up as well.
#ifndef LUMO_BASE_ENDING_H_
#define LUMO_BASE_ENDING_H_

#include <string>
#include <vector>

namespace ending {

enum class What {
  kOk,      // nothing went wrong
  kClosed,  // the pupil closed the window, or the terminal asked the tool to end

  // The user program could not be prepared whole, so it is not built.
  kProgramNotWritten,    // path: the program
  kProgramTooLarge,      // path: the program; it grew past the preparation's bound
  kFontMissing,          // path: the font file that is missing or cannot be read
  kProgramPathTooLong,   // path: the program, past the longest path the system opens
  kProgramNotAFile,      // path: the program's file is a FIFO, a device, a folder
  kProgramFileTooLarge,  // path: the program's file is larger than the preparation reads

  // A toolchain step (step, program).
  kCannotStart,        // its program could not be started
  kTimedOut,           // it ran past its limit (limit_ms) and was ended
  kFailed,             // it ended with a status other than 0 (status)
  kCrashed,            // Windows: it crashed (status: the exception code, 0xC0000005)
  kNoOutput,           // it ended well but left no file (path)
  kOutputPathTooLong,  // its file (path) lies past the longest path the system opens

  // The tool folder, told before anything runs.
  kAnotherRun,           // another run holds the tool folder's lock (a double click)
  kToolFolderTooLong,    // path: the folder, status: its length, limit_ms: the longest it may be
  kFolderNameUnusable,   // path: the characters in its name the outside programs cannot take
  kFolderNotInCodePage,  // path: the folder, whose name the system's code page cannot hold

  // What the tools need around the build.
  kNoDesktop,             // path: the desktop folder that is not there (may be empty)
  kDesktopNotInCodePage,  // path: the desktop folder, whose name the code page cannot hold
  kBuildFolderMissing,    // path: the folder the steps must run in
  kImageUnusable,         // path: the image that cannot be opened or filled up
  kImageIncomplete,       // step, program, path: the image its step left, status: its size in
                          // bytes, fewer than it must hold (a full disk)

  // Delivery.
  kPortMissing,        // port: no such port on this PC
  kPortTaken,          // port: another program holds it
  kPortNotOpened,      // port: missing or held, the system does not say which
  kPortNotAllowed,     // port, path: its device, group: the group to join (Linux)
  kNoBoard,            // port: no board answered
  kDownloadTimedOut,   // the board stopped answering during the download
  kPortGone,           // port: its reads or writes failed during the download (unplugged)
  kHandOffNotStarted,  // program: a hand-off that could not be started
  kNoFirmware,         // path: the download file the batch file should have made
  kIspNotStarted,      // path: the ISP program
  kCopyRefused,        // path: the drive that refused the image
  kDriveGone,          // path: the drive that is no longer there

  // Only in a tool's table: a row for every one of a step's own endings (kCannotStart to
  // kOutputPathTooLong).
  kStepEnding,
};

// Which of a build's steps an ending belongs to.
enum class Step { kNone, kCompile, kLink, kConvert };

struct Ending {
  What what = What::kOk;
  Step step = Step::kNone;
  std::string program;  // the program's file name ("sdcc.exe")
  int status = 0;  // kFailed: its exit status; kCrashed: the exception code; kClosed: the signal
  unsigned long limit_ms = 0;  // kTimedOut: its limit
  std::string path;            // the file, folder, drive or device concerned
  int port = 0;                // the port's number
  std::string group;           // kPortNotAllowed: the group whose members may open the port
  // What a step printed, as the console writes it: report, the run's captured text as far as
  // the step's report reads it; own_text, the failing step's own words (for the diagnosis).
  std::string report;
  std::string own_text;
  bool printed = false;  // the step wrote something itself (kept in own_text or not)
  // For the run log only: what else the system said (a call that failed, a code).
  std::string detail;
  // A compiler's own error: the pupil's line of the first error (0 when none is named) and
  // one sentence of what to do (GBK, empty when none fits).
  int line = 0;
  std::string hint;

  bool ok() const { return what == What::kOk; }
  // An ending told before the run touched anything (the tool folder cannot be worked from):
  // nothing is to be cleaned up after it.
  bool BeforeAnything() const {
    return what == What::kAnotherRun || what == What::kToolFolderTooLong ||
           what == What::kFolderNameUnusable || what == What::kFolderNotInCodePage;
  }
  // A step's own ending: its program could not run, ran too long, failed or left no file.
  bool OfStep() const { return what >= What::kCannotStart && what <= What::kOutputPathTooLong; }
};

// What the pupil reads, piece by piece: the tools' own texts (GBK) and what came from the
// system or a program (a compiler's messages, a folder's name), which is in the system's
// encoding. Each piece is shown as its kind must be.
struct Text {
  struct Piece {
    bool own;  // one of the tools' own texts, GBK
    std::string bytes;
  };
  std::vector<Piece> pieces;

  Text& Own(const std::string& gbk) { return Add(true, gbk); }
  Text& System(const std::string& bytes) { return Add(false, bytes); }
  bool empty() const { return pieces.empty(); }
  // True when every piece is the tools' own text.
  bool AllOwn() const {
    for (const Piece& p : pieces)
      if (!p.own) return false;
    return true;
  }
  // The pieces joined as they stand, whatever their kind.
  std::string Joined() const {
    std::string all;
    for (const Piece& p : pieces) all += p.bytes;
    return all;
  }

 private:
  Text& Add(bool own, const std::string& bytes) {
    if (!bytes.empty()) pieces.push_back({own, bytes});
    return *this;
  }
};

inline Ending Of(What what) {
  Ending e;
  e.what = what;
  return e;
}
inline Ending WithPath(What what, const std::string& path) {
  Ending e = Of(what);
  e.path = path;
  return e;
}
inline Ending AtPort(What what, int port) {
  Ending e = Of(what);
  e.port = port;
  return e;
}

// A crash's exception code as Windows writes it: "0xC0000005".
std::string ExceptionCode(int status);

// The ending in a few English words with its details, for the run log:
// "failed: compile step, riscv-none-embed-g++ ended with status 1".
std::string Describe(const Ending& e);

}  // namespace ending

#endif  // LUMO_BASE_ENDING_H_
