// stcprog: builds the pupil's STC8 program with SDCC and downloads it over the board's
// serial bootloader, in one small progress window. The host starts it with the tool folder
// as current folder and the port ("COM3") at the end of the command line.
#include <memory>
#include <string>
#include <utility>

#include "core/info_request.h"
#include "core/port_text.h"
#include "core/prepare.h"
#include "core/startup.h"
#include "platform/host.h"
#include "platform/run_log.h"
#include "platform/serial.h"
#include "platform/window.h"
#include "stcprog/download.h"
#include "stcprog/sdcc_build.h"
#include "stcprog/stc_endings.h"
#include "stcprog/stc_texts.h"

namespace stcprog {
namespace {

constexpr WindowSpec kWindow{"stcprog", 1001, 1000, true};
constexpr int kPipelineTimer = 1;
constexpr unsigned kPipelineDelayMs = 500;
constexpr int kWatchdogTimer = 2;  // the download's

// The download's view of the window: status, bar, message boxes, timer 2 and the waits.
class WindowLink : public DownloadWindow {
 public:
  explicit WindowLink(CProgressDlg* window) : window_(window) {}
  void SetStatus(const std::string& text) override { window_->SetStatus(text); }
  void SetProgress(int position) override { window_->SetProgress(position); }
  void ShowMessage(const std::string& text) override { window_->ShowMessage(text); }
  void ShowText(const ending::Text& text) override { window_->ShowText(text); }
  void StartWatchdog(unsigned ms) override { window_->StartTimer(kWatchdogTimer, ms); }
  void StopWatchdog() override { window_->StopTimer(kWatchdogTimer); }
  unsigned long long ModalMs() override { return window_->ModalMs(); }
  bool PumpWait(unsigned ms) override { return window_->PumpWait(ms); }
  void HandlePending() override {
    while (window_->PumpOne()) {
    }
  }
  void Quit() override { window_->Quit(); }
  bool CloseRequested() override { return window_->CloseRequested(); }
  void FineTimers(bool on) override { window_->SetFineTimers(on); }

 private:
  CProgressDlg* window_;
};

class StcProgDlg : public CProgressDlg {
 public:
  StcProgDlg() : CProgressDlg(kWindow), link_(this), download_(&serial_, &link_) {}

 protected:
  // Start-up: the port from the arguments, the paths from the tool folder, the previous
  // outputs deleted before the user program is read, the program prepared, and the pipeline
  // armed.
  void OnInitDialog() override {
    SetProgressRange();
    const std::string tool_folder = host::ToolFolder();
    port_ = PortOnThisPc(PortFromCommandLine(host::CommandLine(), host::ProgramFile()).number,
                         tool_folder);
    paths_ = StcPathsFor(tool_folder);
    // One run at a time, and a folder the build cannot work from, are said before anything
    // is touched.
    prepared_ = TakeRunLock(tool_folder, &run_lock_);
    if (prepared_.ok()) prepared_ = CheckToolFolder(tool_folder, kStcprogLongestPath, "");
    if (prepared_.ok()) {
      host::RemoveFile(paths_.image);
      host::RemoveFile(paths_.hex);
      PreparedProgram prepared;
      prepared_ = PrepareForBuild(kStc8Profile, paths_.user_program, &prepared);
    }
    SetStatus(kCompiling);
    StartTimer(kPipelineTimer, kPipelineDelayMs);
  }

  void OnTimer(int id) override {
    if (id == kPipelineTimer) Pipeline();
    if (id == kWatchdogTimer) download_.OnWatchdog();
  }

 private:
  void Pipeline() {
    StopTimer(kPipelineTimer);
    Image image;
    ending::Ending built = prepared_;
    if (built.ok()) {
      built = BuildImage(
          paths_, [this](const char* status) { SetStatus(status); },
          [this] { return CloseRequested(); }, &image);
    }
    if (!built.ok()) {
      Present(built, serial_, &link_);
      Quit();
      return;
    }
    if (download_.Run(port_, std::move(image)).what == ending::What::kNoBoard) DropImage(paths_);
  }

  Port port_;
  std::unique_ptr<host::FileLock> run_lock_;  // held for the whole run
  ending::Ending prepared_;                   // kOk when the program may be built
  StcPaths paths_;
  CComPort serial_;
  WindowLink link_;
  StcDownload download_;
};

}  // namespace
}  // namespace stcprog

int main() {
  host::BeginTool();
  if (info::Answered("stcprog", stcprog::kUsage)) return 0;
  runlog::Begin("stcprog");
  stcprog::StcProgDlg window;
  return runlog::End(window.DoModal());
}
