// voiceprog: builds the pupil's program for the voice-recognition module with the RISC-V
// toolchain, has the module's batch file put the download file together, checks that the
// serial port is there and free, and hands the download to the module's download program,
// in one small progress window. The host starts it with the tool folder as current folder
// and the port ("COM3") at the end of the command line.
#include <memory>
#include <string>
#include <vector>

#include "core/ending_table.h"
#include "core/info_request.h"
#include "core/port_text.h"
#include "core/prepare.h"
#include "core/startup.h"
#include "core/step_runner.h"
#include "platform/host.h"
#include "platform/process.h"
#include "platform/run_log.h"
#include "platform/serial.h"
#include "platform/window.h"
#include "voiceprog/voice_endings.h"
#include "voiceprog/voice_paths.h"
#include "voiceprog/voice_texts.h"

namespace voiceprog {
namespace {

constexpr WindowSpec kWindow{"voiceprog", 1002, 1001, false};
constexpr int kPipelineTimer = 1;
constexpr unsigned kPipelineDelayMs = 500;

// The presence check's line settings.
constexpr LineSettings kCheckLine = EvenParity8(750000);

// A hand-off to one of the module's programs, recorded in the run log with how it ended (its
// exit status is told there, not acted on: the programs' own windows say how they did).
ending::Ending HandOff(const std::string& file, const char* verb, const std::string& parameters) {
  runlog::Note("hand-off: " + host::ConsoleToUtf8(file) + " " + host::ConsoleToUtf8(parameters));
  runlog::Flush();  // the program may run long
  const unsigned long long started = host::Milliseconds();
  const ending::Ending ran = process::ShellRunAndWait(file, verb, parameters);
  const unsigned long long took = host::Milliseconds() - started;
  runlog::Note(ran.ok() ? "  returned after " + std::to_string(took) + " ms with status " +
                              std::to_string(ran.status)
                        : "  could not be started (" + ran.detail + ")");
  return ran;
}

class VoiceProgDlg : public CProgressDlg {
 public:
  VoiceProgDlg() : CProgressDlg(kWindow) {}

 protected:
  // Start-up: the port from the arguments, the paths from the tool folder, the program
  // prepared while the current folder is still the host's (the font files are found from
  // it), the previous outputs removed, the toolchain put on the search path, the build
  // folder made current, and the pipeline armed.
  void OnInitDialog() override {
    tool_folder_ = host::ToolFolder();
    port_ = PortOnThisPc(PortFromCommandLine(host::CommandLine(), host::ProgramFile()).number,
                         tool_folder_);
    paths_ = VoicePathsFor(tool_folder_);
    // One run at a time, and a folder the build or the hand-offs cannot work from, are said
    // before anything is touched.
    prepared_ = TakeRunLock(tool_folder_, &run_lock_);
    if (prepared_.ok())
      prepared_ =
          CheckToolFolder(tool_folder_, kVoiceprogLongestPath, host::HandOffUnsafeCharacters());
    if (!prepared_.ok()) {
      SetStatus(kCompiling);
      SetProgressRange();
      StartTimer(kPipelineTimer, kPipelineDelayMs);
      return;
    }
    PreparedProgram prepared;
    prepared_ = PrepareForBuild(kVoiceProfile, paths_.user_program, &prepared);
    host::RemoveFile(paths_.image);
    host::RemoveFile(paths_.object);
    host::RemoveFile(paths_.elf);
    // Last run's download file must never reach the download program as this run's.
    host::RemoveFile(tool_folder_ + kFirmware);
    const std::string variable = host::SearchPathVariable();
    host::SetEnvironment(variable, ExtendedSearchPath(host::GetEnvironment(variable),
                                                      host::NativePath(paths_.toolchain),
                                                      host::SearchPathSeparator()));
    // Compiling anywhere else would find no SDK files, or another project's.
    if (!host::SetCurrentFolder(paths_.build_folder) && prepared_.ok())
      prepared_ = ending::WithPath(ending::What::kBuildFolderMissing,
                                   host::NativePath(paths_.build_folder));
    SetStatus(kCompiling);
    SetProgressRange();
    StartTimer(kPipelineTimer, kPipelineDelayMs);
  }

  void OnTimer(int id) override {
    if (id != kPipelineTimer) return;
    StopTimer(kPipelineTimer);
    Pipeline();
  }

 private:
  void Pipeline() {
    End(prepared_.ok() ? Build() : prepared_);
    Quit();
  }

  // Everything after the preparation: the build, the batch file, the port check and the
  // download program. Returns how the run ended.
  ending::Ending Build() {
    using ending::What;
    // What the status line and the bar show once each step has passed.
    static constexpr struct {
      const char* status;
      int progress;
    } kPassed[] = {{kCompiled, 10}, {kElfBuilt, 30}, {kBinBuilt, 40}};
    StepRunner runner;
    runner.Begin();
    const ending::Ending built =
        build::RunSteps(&runner, BuildSteps(paths_),
                        {nullptr, [this] { return CloseRequested(); },
                         [this](size_t i) { Reached(kPassed[i].status, kPassed[i].progress); }});
    if (!built.ok()) return ending::Diagnosed(built, Toolchain::kGcc, "main.c");

    host::SetCurrentFolder(tool_folder_);
    Reached(kMerging, 60);
    HandOff(kBatchFile, "open", "");  // a batch file that cannot start: go on
    // A close while a hand-off ran ends the run once the hand-off has returned.
    if (CloseRequested()) return ending::Of(What::kClosed);
    if (!host::FileExists(tool_folder_ + kFirmware))
      return ending::WithPath(What::kNoFirmware, host::NativePath(kFirmware));
    const ending::Ending opened = OpenPort(&port_check_, port_, kCheckLine);
    if (!opened.ok()) return opened;
    runlog::Note("port check: " + port_.name + " opened and closed again" + RefusedSetting(opened));
    port_check_.Close();  // the download program opens it next
    Reached(kDownloading, 70);
    return HandOff(kDownloadProgram, nullptr, DownloadParameters(port_.name));
  }

  // Records the ending in the run log and shows it by the table.
  void End(const ending::Ending& e) {
    runlog::Note("ending: " + host::ConsoleToUtf8(ending::Describe(e)));
    const ending::Shown shown = ShownFor(e, port_check_);
    if (shown.status) SetStatus(shown.status);
    if (!shown.text.empty()) ShowText(shown.text);
    if (shown.status_after) SetStatus(shown.status_after);
  }

  void Reached(const char* status, int progress) {
    SetStatus(status);
    SetProgress(progress);
  }

  Port port_;
  std::unique_ptr<host::FileLock> run_lock_;  // held for the whole run
  ending::Ending prepared_;                   // kOk when the program may be built
  std::string tool_folder_;
  VoicePaths paths_;
  CComPort port_check_{CComPort::OpenRule::kDeviceOnly};
};

}  // namespace
}  // namespace voiceprog

int main() {
  host::BeginTool();
  if (info::Answered("voiceprog", voiceprog::kUsage)) return 0;
  runlog::Begin("voiceprog");
  voiceprog::VoiceProgDlg window;
  return runlog::End(window.DoModal());
}
