// ch32hex: builds the CH32V103 user program into main.hex on the pupil's desktop.
#include "console/console_endings.h"
#include "console/console_texts.h"
#include "console/run_plan.h"
#include "console/tools.h"
#include "core/info_request.h"
#include "platform/host.h"
#include "platform/run_log.h"

namespace console {

int Ch32Hex() {
  StepRunner runner;
  const BuildResult result = RunBuild(kCh32HexTool, &runner);
  // The work is done: the console's own title is back before the notice. A close that the
  // terminal asked for meanwhile ends the program here.
  host::RestoreTitle();
  Present(result.ending);
  if (result.ending.ok()) host::ShowMessageBox(kNoticeCaption, kHexOnDesktop);
  // The host learns the outcome from the notice and the file, never from the status.
  return 1;
}

}  // namespace console

int main() {
  host::BeginTool();
  if (info::Answered("ch32hex", console::kCh32HexUsage)) return 0;
  runlog::Begin("ch32hex");
  return runlog::End(console::Ch32Hex());
}
