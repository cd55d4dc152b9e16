/*
 * Turns the way a run ended into what the pupil sees: the ending is looked up in voiceprog's own
 * rows and then the port rows, and a row that asks for port help gets a text built from the ports
 * of this PC.
 */
#include "voiceprog/voice_endings.h"

#include "core/port_help.h"
#include "core/port_text.h"
#include "voiceprog/voice_texts.h"

namespace voiceprog {

namespace {

using ending::Fill;
using ending::Row;
using ending::Step;
using ending::What;
using ending::Words;

// Its own rows; those of every tool come after them (ending_table.h).
const Row kEndings[] = {
    {What::kBuildFolderMissing, Step::kNone, nullptr, Words::kText, kNoBuildFolder, nullptr,
     Fill::kPath},
    {What::kStepEnding, Step::kCompile, kCompileFailed, Words::kStepReport},
    {What::kStepEnding, Step::kLink, kLinkFailed, Words::kStepReport},
    {What::kStepEnding, Step::kConvert, kImageFailed, Words::kStepReport},
    {What::kNoFirmware, Step::kNone, kMergeFailed, Words::kText, kNoFirmware, nullptr, Fill::kPath},
    {What::kHandOffNotStarted, Step::kNone, kDownloadNotStartedStatus, Words::kText,
     kDownloadNotStarted, nullptr, Fill::kProgram},
};

}  // namespace

ending::Shown ShownFor(const ending::Ending& e, const SerialLine& line) {
  ending::Shown shown = ending::Render({ending::TableOf(kEndings), ending::kPortRows}, e);
  // The ports are listed only when the rendered ending wants them; other endings keep their table
  // text and never query the line.
  if (shown.port_help) shown.text.Own(WithPortHelp("", PortName(e.port), line.PortsOfThisPc()));
  return shown;
}

}  // namespace voiceprog
