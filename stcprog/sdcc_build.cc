#include "stcprog/sdcc_build.h"

#include "core/step_runner.h"
#include "platform/host.h"
#include "stcprog/stc_texts.h"

StcPaths StcPathsFor(const std::string& tool_folder) {
  return {tool_folder + "lumo\\main.c", tool_folder + "lumo\\out\\main.ihx",
          tool_folder + "lumo\\main.bin"};
}

namespace {

// One step: passes when its program ended well and left its file; otherwise the capture is
// shown and the run ends.
bool Step(CProgressDlg* window, StepRunner* runner, const char* command, unsigned long limit,
          const std::string& output, const char* done, size_t report) {
  if (runner->RunAndCheck(command, limit, output)) {
    window->SetStatus(done);
    return true;
  }
  window->ShowCapture(runner->FailureReport(report));
  window->Quit();
  return false;
}

}  // namespace

BuildEnd BuildImage(CProgressDlg* window, const StcPaths& paths, Image* image) {
  StepRunner runner;
  if (!runner.Begin()) return BuildEnd::kNoCapture;
  if (!Step(window, &runner, kCompileCommand, kCompileLimitMs, paths.hex, kHexBuilt,
            kCompileReport) ||
      !Step(window, &runner, kConvertCommand, process::kInfinite, paths.image, kBinBuilt,
            kConvertReport))
    return BuildEnd::kFailed;
  image->file = host::OpenFile(paths.image, "rb");
  if (!image->file) {
    // Gone between the check and now: nothing to download.
    runner.OutputMissing(kConvertCommand, paths.image);
    window->ShowCapture(runner.FailureReport(kConvertReport));
    window->Quit();
    return BuildEnd::kFailed;
  }
  image->length = ImageLength(image->file);
  return BuildEnd::kBuilt;
}

long ImageLength(std::FILE* file) {
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  long length = size;
  for (long p = size - 2; p >= 1; --p) {
    std::fseek(file, p, SEEK_SET);
    const int byte = std::fgetc(file);
    if (byte != 0xFF) {
      length = p;
      break;
    }
  }
  std::fseek(file, 0, SEEK_SET);
  return length;
}
