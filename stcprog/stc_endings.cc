/*
 * Turns the ending of a run into what the window shows. ShownFor renders it from this tool's rows
 * and the shared port rows, and Present logs it and puts the rendered parts on the window in
 * order.
 */
#include "stcprog/stc_endings.h"

#include "core/port_help.h"
#include "core/port_text.h"
#include "platform/host.h"
#include "platform/run_log.h"
#include "stcprog/stc_texts.h"

namespace stcprog {

namespace {

using ending::Fill;
using ending::Row;
using ending::Step;
using ending::What;
using ending::Words;

// Its own rows; those of every tool come after them (ending_table.h).
const Row kEndings[] = {
    {What::kStepEnding, Step::kCompile, kCompileFailed, Words::kStepReport},
    {What::kStepEnding, Step::kLink, kLinkFailed, Words::kStepReport},
    {What::kStepEnding, Step::kConvert, kConvertFailed, Words::kStepReport},
    {What::kImageIncomplete, Step::kNone, kConvertFailed, Words::kText, kImageIncomplete, nullptr,
     Fill::kProgramPathStatus},
    {What::kNoBoard, Step::kNone, nullptr, Words::kText, kNoBoard, kNoBoardNextStep, Fill::kNone,
     true, kDownloadAgain},
    {What::kDownloadTimedOut, Step::kNone, nullptr, Words::kText, kTimedOutMessage},
    {What::kPortGone, Step::kNone, kPortGoneStatus, Words::kText, kPortGoneMessage, nullptr,
     Fill::kPort},
};

}  // namespace

ending::Shown ShownFor(const ending::Ending& e, const SerialLine& line) {
  ending::Shown shown = ending::Render({ending::TableOf(kEndings), ending::kPortRows}, e);
  // The PC's ports are asked for only when the rendered ending wants them listed.
  if (shown.port_help) shown.text.Own(WithPortHelp("", PortName(e.port), line.PortsOfThisPc()));
  return shown;
}

// The log entry is written first, before a modal message can hold up the run. A part that is
// absent is skipped, so the status line keeps its earlier text: kNoBoard has no first status,
// shows its message, then sets kDownloadAgain.
void Present(const ending::Ending& e, const SerialLine& line, DownloadWindow* window) {
  runlog::Note("ending: " + host::ConsoleToUtf8(ending::Describe(e)));
  const ending::Shown shown = ShownFor(e, line);
  if (shown.status) window->SetStatus(shown.status);
  if (!shown.text.empty()) window->ShowText(shown.text);
  if (shown.status_after) window->SetStatus(shown.status_after);
}

}  // namespace stcprog
