// The delivery stage of stcprog: the image written into the flash of an STC8 through its serial
// bootloader. The engine talks to a serial line and to the window through two small
// interfaces, so the same code runs the real download and the tests' scripted chip.
#ifndef LUMO_STCPROG_DOWNLOAD_H_
#define LUMO_STCPROG_DOWNLOAD_H_

#include <cstddef>
#include <string>
#include <vector>

#include "base/ending.h"
#include "core/port_text.h"
#include "platform/serial.h"
#include "stcprog/image.h"
#include "stcprog/protocol.h"

namespace stcprog {

// What the download needs of the window.
class DownloadWindow {
 public:
  virtual ~DownloadWindow() = default;
  virtual void SetStatus(const std::string& text) = 0;  // GBK
  virtual void SetProgress(int position) = 0;
  virtual void ShowMessage(const std::string& text) = 0;  // modal, GBK
  // A text of the tools' own pieces and the system's, modal; a window of the tools' own
  // texts only may show it joined.
  virtual void ShowText(const ending::Text& text) { ShowMessage(text.Joined()); }
  virtual void StartWatchdog(unsigned ms) = 0;  // window timer 2, (re)started
  virtual void StopWatchdog() = 0;
  // How long the window's modal loops (the system menu held open, the caption dragged, the
  // About box) have held the download up so far, in milliseconds; a window without them: 0.
  virtual unsigned long long ModalMs() { return 0; }
  // Waits the time while the window handles its messages; the watchdog fires inside. True
  // when the pupil has closed the window (as CloseRequested, without another look).
  virtual bool PumpWait(unsigned ms) = 0;
  // Handles the window's pending messages once, between two reads of a reply loop.
  virtual void HandlePending() = 0;
  virtual void Quit() = 0;
  // The pupil closed the window: the download ends at its next look.
  virtual bool CloseRequested() = 0;
  // Waits and timers to the millisecond (on), or back to the system's own resolution (off).
  virtual void FineTimers(bool on) = 0;
};

enum class DownloadState {
  kSync,
  kBaudSwitch,
  kBaudConfirm,
  kErase,
  kEraseWait,
  kFirstBlock,
  kBlockReply,
  kNextBlock,
  kOptions,
  kDone,
  kTimedOut,
};

// A request frame: 46 B9 6A, length (high 0, low n + 6), the payload, the 16-bit sum of the
// bytes from offset 2 to the payload's end (high byte first), and the end mark 16.
std::vector<unsigned char> Frame(const unsigned char* payload, size_t n);

// The line's settings: the bootloader's sync at 2400 baud, the download at 115200 after the
// switch.
inline constexpr LineSettings kSyncLine = EvenParity8(2400);
inline constexpr LineSettings kFastLine = EvenParity8(115200);

class StcDownload {
 public:
  StcDownload(SerialLine* line, DownloadWindow* window) : line_(line), window_(window) {}

  // Runs the download of image bytes 0 to image.last through the port, to its end, and
  // requests the quit. Returns the ending it showed: kOk, or why it ended (kNoBoard after
  // kSyncTries silent tries). A read or write of the line that fails (the adapter pulled
  // out) ends the download at once, the port closed.
  ending::Ending Run(const Port& port, Image image);

  // The watchdog (timer 2) fired: the download ends as timed out, unless modal loops of the
  // window held it up meanwhile: their time does not count, and the watchdog waits that much
  // more.
  void OnWatchdog();

  // The state the download is in, or was in when it ended.
  DownloadState state() const { return state_; }
  // The line failed: the download ended (or ends at its next look) with the port gone.
  bool port_failed() const { return port_failed_; }

 private:
  bool SyncPass();
  void BaudSwitchPass();
  void BaudConfirmPass();
  void ErasePass();
  void EraseWaitPass();
  void BlockPhasePass();
  void EndSequence();

  // The watchdog (re)started for a phase of that limit.
  void StartWatchdog(unsigned ms);
  // Each false once the download is ending (the write failed, or it had already ended).
  bool SendFrame(const unsigned char* payload, size_t n);
  bool SendByte(unsigned char byte);
  bool SendBlock(unsigned char command);
  // A read into the cleared (or, for the baud switch, kept) buffer; false once the download
  // is ending (timed out, closed, the read failed), and then the line is not read.
  bool Read(size_t count, bool clear = true);
  bool Wait(unsigned ms);
  bool TimedOut() const { return state_ == DownloadState::kTimedOut; }
  // Timed out, closed by the pupil, or the line failed: the pass in progress is abandoned.
  bool Ending() const { return closed_ || port_failed_ || TimedOut(); }
  bool LookForClose();
  // A read or write failed: the download ends at the loop's next look.
  void PortFailed();
  void CloseSequence();
  void PortGoneSequence();
  // Records the ending in the run log and shows it; Run returns the last one shown.
  void Show(const ending::Ending& e);
  void ShowProgress();
  // The run log's record of the download: each change of phase, with the time the phase
  // before took, and how the download ended. Kept in memory until the run's next box or end.
  void RecordPhase();
  void Record(const std::string& what);

  SerialLine* line_;
  DownloadWindow* window_;
  DownloadState state_ = DownloadState::kSync;
  Port port_;
  int tries_ = 0;
  long written_ = 0;
  Image image_;
  ending::Ending shown_;
  bool closed_ = false;
  bool port_failed_ = false;
  const char* phase_ = nullptr;            // the phase last recorded
  unsigned long long phase_start_ = 0;     // host::Milliseconds
  unsigned long long watchdog_modal_ = 0;  // the window's ModalMs as the watchdog started
  unsigned long long watchdog_added_ = 0;  // of the modal time since: added to its limit
  unsigned char buffer_[128] = {};
};

}  // namespace stcprog

#endif  // LUMO_STCPROG_DOWNLOAD_H_
