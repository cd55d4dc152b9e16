/*
 * Builds the program and brings its flash image into memory. BuildImage runs the two steps that
 * BuildSteps lays out over the paths from StcPathsFor, then reads the converted file back and
 * accepts it only at exactly kImageSize bytes. With kOk the caller holds the bytes and the index
 * LastByteToSend found; with any other ending *image is left as it was.
 */
#include "stcprog/sdcc_build.h"

#include "core/ending_table.h"
#include "core/prepare.h"
#include "core/step_runner.h"
#include "platform/host.h"
#include "platform/run_log.h"
#include "stcprog/stc_texts.h"

namespace stcprog {

StcPaths StcPathsFor(const std::string& tool_folder) {
  return {tool_folder + kStc8Profile.user_program, tool_folder + "lumo\\out\\main.ihx",
          tool_folder + "lumo\\main.bin"};
}

std::vector<build::Step> BuildSteps(const StcPaths& paths) {
  using ending::Step;
  return {{Step::kCompile, kCompileCommand, kCompileLimitMs, paths.hex, true, kCompileReport},
          {Step::kConvert, kConvertCommand, process::kInfinite, paths.image, true,
           build::kReportCapacity}};
}

ending::Ending BuildImage(const StcPaths& paths, const std::function<void(const char*)>& status,
                          const std::function<bool()>& closed, Image* image) {
  // Indexed by the step number given to the callback, so order and count must match BuildSteps.
  static constexpr const char* kPassed[] = {kHexBuilt, kBinBuilt};
  StepRunner runner;
  runner.Begin();
  const std::vector<build::Step> steps = BuildSteps(paths);
  ending::Ending built =
      build::RunSteps(&runner, steps, {nullptr, closed, [&](size_t i) { status(kPassed[i]); }});
  if (!built.ok()) return ending::Diagnosed(built, Toolchain::kSdcc, "main.c");
  std::string bytes;
  const host::FileRead read = host::ReadRegularFile(paths.image, kImageSize, &bytes);
  if (read == host::FileRead::kCannotOpen || read == host::FileRead::kNotAFile) {
    // Gone between the check and now: nothing to download.
    ending::Ending convert;
    convert.program = ProgramName(kConvertCommand);
    // steps[1] is the convert step: the ending is built as for a conversion that left no file.
    ending::Ending gone = build::LeftNoFile(steps[1], convert, paths.image);
    gone.report = runner.ReadCapture(build::kReportCapacity);
    return gone;
  }
  const long long size = read == host::FileRead::kRead ? static_cast<long long>(bytes.size())
                                                       : host::FileSize(paths.image);
  if (size != kImageSize) {
    host::RemoveFile(paths.image);
    runlog::Note("  the image " + host::ConsoleToUtf8(host::NativePath(paths.image)) + " holds " +
                 std::to_string(size) + " bytes, not " + std::to_string(kImageSize));
    ending::Ending short_image =
        ending::WithPath(ending::What::kImageIncomplete, host::NativePath(paths.image));
    // These fields feed the message's fill; status carries the size found here, not an exit code.
    short_image.step = ending::Step::kConvert;
    short_image.program = ProgramName(kConvertCommand);
    short_image.status = static_cast<int>(size);
    return short_image;
  }
  image->bytes.assign(bytes.begin(), bytes.end());
  image->last = LastByteToSend(image->bytes);
  return built;
}

void DropImage(const StcPaths& paths) { host::RemoveFile(paths.image); }

long LastByteToSend(const std::vector<unsigned char>& bytes) {
  const long size = static_cast<long>(bytes.size());
  // The index is signed because size - 2 goes below zero for an empty image, which skips the loop.
  // With 65536 bytes the scan starts at 65534; if bytes 0 to 299 are 0x12 and the rest 0xFF, it
  // stops at 299.
  for (long p = size - 2; p >= 1; --p)
    if (bytes[static_cast<size_t>(p)] != 0xFF) return p;
  return size;
}

}  // namespace stcprog
