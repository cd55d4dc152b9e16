// ch57build: builds the CH57x user program into ch57x\download.bin and starts the ISP
// program, which downloads it once the pupil presses the board's download key.
#include "console/console_texts.h"
#include "console/run_plan.h"
#include "console/tools.h"
#include "platform/host.h"
#include "platform/process.h"

namespace console {

int Ch57Build() {
  StepRunner runner;
  const BuildResult result = RunBuild(kCh57BuildTool, &runner);
  if (result.built) {
    host::PrintFixedLine(kPressDownloadKey);
    process::StartHidden(kIspProgram);
  } else {
    host::PrintRawLine(result.report);
  }
  // The host learns the outcome from the console and the image, never from the status.
  return 1;
}

}  // namespace console

int main() { return console::Ch57Build(); }
