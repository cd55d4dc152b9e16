#include "voiceprog/voice_endings.h"

#include "core/port_help.h"
#include "voiceprog/voice_texts.h"

namespace voiceprog {

namespace {

using ending::Fill;
using ending::Row;
using ending::Step;
using ending::What;
using ending::Words;

const Row kEndings[] = {
    {What::kClosed, Step::kNone, nullptr, Words::kNothing},
    {What::kProgramNotWritten, Step::kNone, nullptr, Words::kText, kUserProgramNotWritten, nullptr,
     Fill::kPath},
    {What::kProgramTooLarge, Step::kNone, nullptr, Words::kText, kUserProgramTooLarge, nullptr,
     Fill::kPath},
    {What::kProgramPathTooLong, Step::kNone, nullptr, Words::kText, kUserProgramPathTooLong,
     nullptr, Fill::kLongestPathAndTail},
    {What::kFontMissing, Step::kNone, nullptr, Words::kText, kFontFileMissing, nullptr,
     Fill::kPath},
    {What::kBuildFolderMissing, Step::kNone, nullptr, Words::kText, kNoBuildFolder, nullptr,
     Fill::kPath},
    {What::kStepEnding, Step::kCompile, kCompileFailed, Words::kStepReport},
    {What::kStepEnding, Step::kLink, kLinkFailed, Words::kStepReport},
    {What::kStepEnding, Step::kConvert, kImageFailed, Words::kStepReport},
    {What::kNoFirmware, Step::kNone, kMergeFailed, Words::kText, kNoFirmware, nullptr, Fill::kPath},
    {What::kPortMissing, Step::kNone, nullptr, Words::kText, kPortNotFound, kPortMissingNote,
     Fill::kPort, true},
    {What::kPortTaken, Step::kNone, nullptr, Words::kText, kPortNotFound, kPortTakenNote,
     Fill::kPort, true},
    {What::kPortNotOpened, Step::kNone, nullptr, Words::kText, kPortNotFound, nullptr, Fill::kPort,
     true},
    // A port refused to this user is there: the text says what to do, and no list helps.
    {What::kPortNotAllowed, Step::kNone, nullptr, Words::kText, kPortNotAllowed, nullptr,
     Fill::kPortDeviceGroup},
    {What::kHandOffNotStarted, Step::kNone, kDownloadNotStartedStatus, Words::kText,
     kDownloadNotStarted, nullptr, Fill::kProgram},
};

}  // namespace

ending::Shown ShownFor(const ending::Ending& e, const SerialLine& line) {
  ending::Shown shown = ending::Render(kEndings, e);
  if (shown.port_help) shown.text.Own(WithPortHelp("", e.port, line.PortsOfThisPc()));
  return shown;
}

}  // namespace voiceprog
