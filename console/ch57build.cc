// ch57build: builds the CH57x user program into ch57x\download.bin and starts the ISP
// program, which downloads it once the pupil presses the board's download key.
#include "console/console_endings.h"
#include "console/console_texts.h"
#include "console/run_plan.h"
#include "console/tools.h"
#include "core/info_request.h"
#include "platform/host.h"
#include "platform/process.h"
#include "platform/run_log.h"

namespace console {

int Ch57Build() {
  StepRunner runner;
  const BuildResult result = RunBuild(kCh57BuildTool, &runner);
  // The ISP program starts at once and is not waited for: the work ends with the build. A
  // close that the terminal asked for meanwhile ends the program here.
  host::RestoreTitle();
  if (!result.ending.ok()) {
    Present(result.ending);
    return 1;
  }
  host::PrintFixedLine(kPressDownloadKey);
  // The success line stays (the host may read it); a pupil must not wait at the board's key
  // for a program that never started.
  const bool started = process::StartHidden(kIspProgram);
  runlog::Note(std::string("ISP program ") + host::NativePath(kIspProgram) +
               (started ? " started" : " could not be started"));
  Present(started ? ending::Ending()
                  : ending::WithPath(ending::What::kIspNotStarted, host::NativePath(kIspProgram)));
  // The host learns the outcome from the console and the image, never from the status.
  return 1;
}

}  // namespace console

int main() {
  host::BeginTool();
  if (info::Answered("ch57build", console::kCh57BuildUsage)) return 0;
  runlog::Begin("ch57build");
  return runlog::End(console::Ch57Build());
}
