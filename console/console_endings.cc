#include "console/console_endings.h"

#include "console/console_texts.h"
#include "core/texts.h"
#include "platform/host.h"
#include "platform/run_log.h"

namespace console {

namespace {

using ending::Fill;
using ending::Row;
using ending::Step;
using ending::What;
using ending::Words;

// Its own rows; those of every tool come after them (ending_table.h).
const Row kEndings[] = {
    // The desktop that is not there: the converter would fail with a message of its own about
    // a file it cannot open.
    {What::kNoDesktop, Step::kNone, nullptr, Words::kText, kNoDesktop, nullptr, Fill::kPath},
    {What::kDesktopNotInCodePage, Step::kNone, nullptr, Words::kText, kDesktopNotInCodePage},
    {What::kStepEnding, Step::kNone, nullptr, Words::kStepReport},
    // ch32drive
    {What::kImageUnusable, Step::kNone, nullptr, Words::kText, kImageUnusable, nullptr,
     Fill::kPath},
    {What::kCopyRefused, Step::kNone, nullptr, Words::kText, kCopyRefused, nullptr, Fill::kPath},
    {What::kDriveGone, Step::kNone, nullptr, Words::kText, kDriveGone, nullptr, Fill::kPath},
    // ch57build
    {What::kIspNotStarted, Step::kNone, nullptr, Words::kText, kIspNotStarted, nullptr,
     Fill::kPath},
};

}  // namespace

ending::Shown ShownFor(const ending::Ending& e) {
  return ending::Render({ending::TableOf(kEndings)}, e);
}

void Present(const ending::Ending& e) {
  runlog::Note("ending: " + host::ConsoleToUtf8(ending::Describe(e)));
  const ending::Shown shown = ShownFor(e);
  if (!shown.text.empty()) host::PrintLine(shown.text);
}

}  // namespace console
