// stcprog: builds the pupil's STC8 program with SDCC and downloads it over the board's
// serial bootloader, in one small progress window. The host starts it with the tool folder
// as current folder and the port ("COM3") at the end of the command line.
#include <cstdio>
#include <string>
#include <utility>

#include "core/info_request.h"
#include "core/port_text.h"
#include "core/prepare.h"
#include "platform/host.h"
#include "platform/run_log.h"
#include "platform/serial.h"
#include "platform/window.h"
#include "stcprog/download.h"
#include "stcprog/sdcc_build.h"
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
  void StartWatchdog(unsigned ms) override { window_->StartTimer(kWatchdogTimer, ms); }
  void StopWatchdog() override { window_->StopTimer(kWatchdogTimer); }
  void PumpWait(unsigned ms) override { window_->PumpWait(ms); }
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
    port_ = PortFromCommandLine(host::CommandLine(), host::ProgramFile()).number;
    paths_ = StcPathsFor(host::ToolFolder());
    host::RemoveFile(paths_.image);
    host::RemoveFile(paths_.hex);
    const PreparedProgram prepared = PrepareUserProgram(kStc8Profile, paths_.user_program);
    if (MustNotBuild(prepared)) not_prepared_ = NotPreparedText(kStc8Profile, prepared);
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
    if (!not_prepared_.empty()) {
      ShowMessage(not_prepared_);
      Quit();
      return;
    }
    ImageFile image = BuildImage(this, paths_);
    if (!image.IsOpen()) return;  // reported, quit requested
    download_.Run(port_, std::move(image));
  }

  int port_ = 0;
  std::string not_prepared_;  // why the program must not be built; empty when it may
  StcPaths paths_;
  CComPort serial_;
  WindowLink link_;
  StcDownload download_;
};

}  // namespace
}  // namespace stcprog

int main() {
  if (info::Answered("stcprog", stcprog::kUsage)) return 0;
  runlog::Begin("stcprog");
  stcprog::StcProgDlg window;
  return runlog::End(window.DoModal());
}
