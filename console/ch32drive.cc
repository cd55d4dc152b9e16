// ch32drive: builds the CH32V103 user program into download.bin and copies it to every
// removable drive, where the board in download mode takes it.
#include <cstdio>
#include <string>
#include <vector>

#include "console/console_endings.h"
#include "console/console_texts.h"
#include "console/run_plan.h"
#include "console/tools.h"
#include "core/info_request.h"
#include "platform/host.h"
#include "platform/run_log.h"

namespace console {
namespace {

// Fills the image up with zeros to the board's minimum. Returns the size before the fill,
// or -1 when the image cannot be opened or filled (it is then removed, so that no short
// image reaches a drive).
long FillUp(const std::string& image) {
  std::FILE* f = host::OpenFile(image, "r+b");
  if (!f) return -1;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  ok = ok && size >= 0;
  if (ok && size < kDriveImageMinimum) {
    const std::vector<char> zeros(static_cast<size_t>(kDriveImageMinimum - size), '\0');
    ok = std::fwrite(zeros.data(), 1, zeros.size(), f) == zeros.size();
  }
  ok = std::fclose(f) == 0 && ok;
  if (ok) return size;
  host::RemoveFile(image);
  return -1;
}

// The build's files in the tool folder, removed once the drives have had the image.
void RemoveBuildFiles() {
  host::RemoveFile("ch32v103\\out\\main.o");
  host::RemoveFile("download.bin");
  host::RemoveFile("user.elf");
}

// The delivery after the build: the image filled up and copied to every removable drive, the
// build's files removed. Returns the exit status.
int CopyToDrives(const std::vector<std::string>& drives, const BuildResult& result) {
  const std::string image = PathOf(kCh32DriveTool.image, result.values);
  ending::Ending end = result.ending;
  long size = -1;
  if (end.ok()) {
    size = FillUp(image);
    if (size < 0) end = ending::WithPath(ending::What::kImageUnusable, host::NativePath(image));
  }
  // A failed build says why; no drive is walked, so that no line about the hardware sends the
  // pupil to the cable. Only an image that this run built goes to a drive, and a failed step
  // may have left one.
  if (!end.ok()) {
    Present(end);
    host::RemoveFile(image);
    RemoveBuildFiles();
    return 0;
  }

  bool found = false;
  for (const std::string& root : drives) {
    const host::DriveKind kind = host::KindOfDrive(root);
    static const char* const kKinds[] = {"gone", "removable", "removable without a medium",
                                         "not removable"};
    runlog::Note("drive " + host::ConsoleToUtf8(root) + ": " + kKinds[static_cast<int>(kind)]);
    // A drive gone since the list was taken (the board unplugged during the build) is named,
    // and the other drives are still tried.
    if (kind == host::DriveKind::kNoRootDir) {
      Present(ending::WithPath(ending::What::kDriveGone, root));
      continue;
    }
    // A removable drive without its medium (an empty card-reader slot) is no board.
    if (kind != host::DriveKind::kRemovable) continue;
    found = true;
    // Straight onto the drive: the board's small drive has no room for a second file. A copy
    // that fails is removed, so that no empty or cut image is left for the board.
    const std::string target = root + "\\download.bin";
    if (host::CopyFileReplacing(image, target)) {
      host::PrintFixedLine(std::to_string(size) + kBytesCopied);
    } else {
      host::RemoveFile(target);
      Present(ending::WithPath(ending::What::kCopyRefused, root));
    }
  }

  RemoveBuildFiles();
  if (!found) host::PrintFixedLine(kNoHardware);
  return 0;
}

}  // namespace

int Ch32Drive() {
  // Taken first: a drive attached after this moment is not seen by the run.
  const std::vector<std::string> drives = host::DriveRoots();

  StepRunner runner;
  const BuildResult result = RunBuild(kCh32DriveTool, &runner);
  int status = 0;
  if (result.ending.what == ending::What::kClosed || result.ending.BeforeAnything()) {
    Present(result.ending);
    // A second start while a run goes on fails as every console tool fails, with status 1.
    if (result.ending.what == ending::What::kAnotherRun) status = 1;
  } else {
    // The board's drive in download mode takes its time to write.
    if (result.ending.ok()) host::SetWorkTitle(WorkTitle(kCh32DriveTool, kTitleCopying));
    status = CopyToDrives(drives, result);
  }
  // The console's own title is back; a close that the terminal asked for meanwhile ends the
  // program here.
  host::RestoreTitle();
  return status;
}

}  // namespace console

int main() {
  host::BeginTool();
  if (info::Answered("ch32drive", console::kCh32DriveUsage)) return 0;
  runlog::Begin("ch32drive");
  return runlog::End(console::Ch32Drive());
}
