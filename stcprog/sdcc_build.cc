#include "stcprog/sdcc_build.h"

#include "core/prepare.h"
#include "core/step_runner.h"
#include "platform/host.h"
#include "stcprog/stc_texts.h"

namespace stcprog {

StcPaths StcPathsFor(const std::string& tool_folder) {
  return {tool_folder + kStc8Profile.user_program, tool_folder + "lumo\\out\\main.ihx",
          tool_folder + "lumo\\main.bin"};
}

std::vector<build::Step> BuildSteps(const StcPaths& paths) {
  return {{kCompileCommand, kCompileLimitMs, paths.hex, true, kCompileReport},
          {kConvertCommand, process::kInfinite, paths.image, true, kConvertReport}};
}

ImageFile BuildImage(CProgressDlg* window, const StcPaths& paths) {
  static constexpr const char* kPassed[] = {kHexBuilt, kBinBuilt};
  StepRunner runner;
  runner.Begin();
  const std::vector<build::Step> steps = BuildSteps(paths);
  build::Result result = build::RunSteps(
      &runner, steps, [window](size_t i) { window->SetStatus(kPassed[i]); },
      [window] { return window->CloseRequested(); });
  if (result.stopped) {
    window->Quit();
    return ImageFile();
  }
  std::FILE* file = result.built ? host::OpenFile(paths.image, "rb") : nullptr;
  if (result.built && !file) {
    // Gone between the check and now: nothing to download.
    runner.OutputMissing(kConvertCommand, paths.image);
    result.report = runner.FailureReport(kConvertReport);
  }
  if (!file) {
    window->ShowCapture(result.report);
    window->Quit();
    return ImageFile();
  }
  const long length = ImageLength(file);
  return ImageFile(file, length, paths.image);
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

}  // namespace stcprog
