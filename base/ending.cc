/*
 * Turns an ending into one line of English for the run log. Describe picks a sentence by the kind
 * of ending, fills it from the fields that kind uses, and then appends the step, the line of the
 * first error and the system's detail where they are set. Port names and exception codes come from
 * small helpers, so they look the same in every sentence that uses them.
 */
#include "base/ending.h"

#include "base/port_name.h"

namespace ending {

namespace {

const char* StepName(Step step) {
  switch (step) {
    case Step::kNone:
      return "";
    case Step::kCompile:
      return "compile step";
    case Step::kLink:
      return "link step";
    case Step::kConvert:
      return "convert step";
  }
  // Reached only by a value that is none of the enumerators; the empty name keeps the result a
  // valid string.
  return "";
}

std::string Port(const Ending& e) { return PortName(e.port); }

}  // namespace

std::string ExceptionCode(int status) {
  static const char kDigits[] = "0123456789ABCDEF";
  // Going through unsigned int first keeps the value to 32 bits: a negative status cast straight
  // to a 64-bit unsigned long would be sign-extended. Status -1073741819 becomes 0xC0000005.
  const unsigned long code = static_cast<unsigned long>(static_cast<unsigned int>(status));
  std::string text = "0x";
  // Takes four bits at a time from the top, so there are eight digits with leading zeros kept: 5
  // gives 0x00000005.
  for (int shift = 28; shift >= 0; shift -= 4) text += kDigits[(code >> shift) & 0xF];
  return text;
}

namespace {}  // namespace

// The meaning of status, limit_ms and path depends on the kind, so a caller must fill them as the
// matching case reads them. The report, own_text, hint and group fields are not written here.
std::string Describe(const Ending& e) {
  std::string text;
  // There is no default, so a compiler that checks switches over enums can point out a new kind
  // without a case. Such a kind would leave the sentence empty, with only the additions below.
  switch (e.what) {
    case What::kOk:
      text = "ok";
      break;
    case What::kClosed:
      text = "closed by the pupil";
      break;
    case What::kProgramNotWritten:
      text = "not built: the prepared program could not be written back to " + e.path;
      break;
    case What::kProgramTooLarge:
      text = "not built: the prepared program " + e.path + " grew too large";
      break;
    case What::kFontMissing:
      text = "not built: the font file " + e.path + " is missing or cannot be read";
      break;
    case What::kProgramNotAFile:
      text = "not built: the program " + e.path + " is no regular file";
      break;
    case What::kProgramFileTooLarge:
      // The limit is part of the text and not taken from the ending, so a change to it has to be
      // made here too.
      text = "not built: the program " + e.path + " is larger than 64 MB";
      break;
    case What::kProgramPathTooLong:
      text = "not built: the program's path " + e.path + " is past the longest path";
      break;
    case What::kCannotStart:
      text = "failed: " + e.program + " could not be started";
      break;
    case What::kTimedOut:
      text = "failed: " + e.program + " ran past its limit of " + std::to_string(e.limit_ms) +
             " ms and was ended";
      break;
    case What::kFailed:
      text = "failed: " + e.program + " ended with status " + std::to_string(e.status);
      break;
    case What::kCrashed:
      text = "failed: " + e.program + " crashed (" + ExceptionCode(e.status) + ")";
      break;
    case What::kNoOutput:
      text = "failed: " + e.program + " ended well but left no file " + e.path;
      break;
    case What::kOutputPathTooLong:
      text = "failed: the file of " + e.program + ", " + e.path + ", is past the longest path";
      break;
    case What::kAnotherRun:
      text = "refused: another run holds the tool folder's lock " + e.path;
      break;
    case What::kToolFolderTooLong:
      // Here status is the folder's length and limit_ms the longest length allowed, both in
      // characters; no time is involved.
      text = "not built: the tool folder " + e.path + " is " + std::to_string(e.status) +
             " characters long, more than the " + std::to_string(e.limit_ms) + " it may be";
      break;
    case What::kFolderNameUnusable:
      text = "not built: the tool folder's name holds the characters " + e.path;
      break;
    case What::kFolderNotInCodePage:
      text = "not built: the tool folder " + e.path +
             " cannot be named in the system's code page, not even by its short name";
      break;
    case What::kDesktopNotInCodePage:
      text = "not built: the desktop folder " + e.path +
             " cannot be named in the system's code page, not even by its short name";
      break;
    case What::kNoDesktop:
      text = "not built: no desktop folder " + e.path;
      break;
    case What::kBuildFolderMissing:
      text = "not built: the build folder " + e.path + " cannot be entered";
      break;
    case What::kImageUnusable:
      text = "the image " + e.path + " cannot be opened or filled up";
      break;
    case What::kImageIncomplete:
      // For this kind status carries the image's size in bytes, not an exit status.
      text = "failed: the image " + e.path + " that " + e.program + " left holds only " +
             std::to_string(e.status) + " bytes";
      break;
    case What::kPortMissing:
      text = Port(e) + " is not there";
      break;
    case What::kPortTaken:
      text = Port(e) + " is held by another program";
      break;
    case What::kPortNotOpened:
      text = Port(e) + " could not be opened";
      break;
    case What::kPortNotAllowed:
      text = Port(e) + " (" + e.path + ") may not be opened by this user";
      break;
    case What::kNoBoard:
      text = "no board answered on " + Port(e);
      break;
    case What::kDownloadTimedOut:
      text = "the download timed out";
      break;
    case What::kPortGone:
      text = Port(e) + " failed during the download (unplugged?)";
      break;
    case What::kHandOffNotStarted:
      text = e.program + " could not be started";
      break;
    case What::kNoFirmware:
      text = "no download file " + e.path;
      break;
    case What::kIspNotStarted:
      text = "the ISP program " + e.path + " could not be started";
      break;
    case What::kCopyRefused:
      text = "the drive " + e.path + " refused the image";
      break;
    case What::kDriveGone:
      text = "the drive " + e.path + " is gone";
      break;
    case What::kStepEnding:
      text = "a step failed";
      break;
  }
  if (e.step != Step::kNone) text += " (" + std::string(StepName(e.step)) + ")";
  if (e.line > 0) text += ", first error on line " + std::to_string(e.line);
  if (!e.detail.empty()) text += "; " + e.detail;
  return text;
}

}  // namespace ending
