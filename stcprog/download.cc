#include "stcprog/download.h"

#include <algorithm>
#include <cstring>

#include "platform/host.h"
#include "platform/run_log.h"
#include "stcprog/stc_endings.h"
#include "stcprog/stc_texts.h"

namespace stcprog {

namespace {

constexpr unsigned char kSync = 0x7F;
constexpr unsigned char kAnnounce = 0x46;
constexpr unsigned char kBaudSwitch[] = {0x01, 0x00, 0x40, 0xFF, 0xCC, 0x00, 0x00, 0x97};
constexpr unsigned char kBaudConfirm[] = {0x05, 0x00, 0x00, 0x5A, 0xA5};
constexpr unsigned char kErase[] = {0x03, 0x00, 0x00, 0x5A, 0xA5};
constexpr unsigned char kFirstBlock = 0x22;
constexpr unsigned char kNextBlock = 0x02;
constexpr int kBlock = 128;
constexpr long kFlashEnd = 65536;  // no block at this address or above
constexpr int kQuietTries = 8;     // from the next try on, RTS and DTR stay cleared
constexpr unsigned kSwitchLimitMs = 3000;
constexpr unsigned kEraseLimitMs = 3000;
constexpr unsigned kBlocksLimitMs = 30000;

// The options frame's payload: 04 00 00 5A A5, then the option bytes.
std::vector<unsigned char> OptionsPayload() {
  std::vector<unsigned char> p(45, 0xFF);
  const unsigned char head[] = {0x04, 0x00, 0x00, 0x5A, 0xA5};
  std::memcpy(p.data(), head, sizeof head);
  p[33] = 0x00;
  p[34] = 0x00;
  p[35] = 0x01;
  p[41] = 0xBF;
  p[42] = 0xBD;
  p[43] = 0xF7;
  return p;
}

// The phase a state belongs to, as the run log names it.
const char* PhaseOf(DownloadState state) {
  switch (state) {
    case DownloadState::kSync:
      return "waiting for the board";
    case DownloadState::kBaudSwitch:
      return "switching the rate";
    case DownloadState::kBaudConfirm:
      return "confirming the rate";
    case DownloadState::kErase:
    case DownloadState::kEraseWait:
      return "erasing";
    case DownloadState::kFirstBlock:
    case DownloadState::kBlockReply:
    case DownloadState::kNextBlock:
      return "writing blocks";
    case DownloadState::kOptions:
      return "writing the options";
    case DownloadState::kDone:
      return "done";
    case DownloadState::kTimedOut:
      return "timed out";
  }
  return "";
}

// The line's settings as the run log tells them: "2400 baud, 8 data bits, even parity, 1 stop
// bit".
std::string Described(const LineSettings& line) {
  const char* parity = line.parity == 'E' ? "even" : line.parity == 'O' ? "odd" : "no";
  return std::to_string(line.baud) + " baud, " + std::to_string(line.data_bits) + " data bits, " +
         parity + " parity, " + std::to_string(line.stop_bits) + " stop bit" +
         (line.stop_bits == 1 ? "" : "s");
}

std::string Formatted(const char* format, long value) {
  char text[128];
  std::snprintf(text, sizeof text, format, static_cast<int>(value));
  return text;
}

}  // namespace

std::vector<unsigned char> Frame(const unsigned char* payload, size_t n) {
  std::vector<unsigned char> frame;
  frame.reserve(n + 8);
  for (unsigned char b : {0x46, 0xB9, 0x6A, 0x00}) frame.push_back(b);
  frame.push_back(static_cast<unsigned char>(n + 6));
  for (size_t i = 0; i < n; ++i) frame.push_back(payload[i]);
  unsigned sum = 0;
  for (size_t i = 2; i < frame.size(); ++i) sum += frame[i];
  frame.push_back(static_cast<unsigned char>((sum >> 8) & 0xFF));
  frame.push_back(static_cast<unsigned char>(sum & 0xFF));
  frame.push_back(0x16);
  return frame;
}

ending::Ending StcDownload::Run(const Port& port, Image image) {
  // The millisecond waits between two blocks would end on the system's next tick (15.625 ms
  // on Windows) and lock every block to whole ticks: the download asks for the finer timer
  // and gives it back on every ending.
  window_->FineTimers(true);
  struct Release {
    DownloadWindow* window;
    ~Release() { window->FineTimers(false); }
  } release{window_};
  image_ = std::move(image);
  port_ = port;
  shown_ = ending::Ending();
  const ending::Ending opened = OpenPort(line_, port_, kSyncLine);
  if (!opened.ok()) {
    Record(port_.name + " could not be opened" +
           (opened.path.empty() ? std::string() : " (" + opened.path + ")"));
    Show(opened);
    window_->Quit();
    return shown_;
  }
  Record(port_.name + " opened at " + Described(kSyncLine) + "; the image is sent up to byte " +
         std::to_string(image_.last) + RefusedSetting(opened));
  const bool sent = SendByte(kSync);
  state_ = DownloadState::kSync;
  phase_ = PhaseOf(state_);
  phase_start_ = host::Milliseconds();
  if (sent) {
    line_->SetReadTimeout(50);
    line_->SetRts(false);
    line_->SetDtr(false);
    line_->SetRts(true);
    line_->SetDtr(false);
  }
  tries_ = 0;

  for (;;) {
    RecordPhase();
    if (closed_) {
      CloseSequence();
      return shown_;
    }
    if (port_failed_) {
      PortGoneSequence();
      return shown_;
    }
    switch (state_) {
      case DownloadState::kSync:
        if (!SyncPass()) {
          window_->Quit();
          return shown_;
        }
        LookForClose();
        continue;  // the next try follows at once
      case DownloadState::kBaudSwitch:
        BaudSwitchPass();
        break;
      case DownloadState::kBaudConfirm:
        BaudConfirmPass();
        break;
      case DownloadState::kErase:
        ErasePass();
        break;
      case DownloadState::kEraseWait:
        EraseWaitPass();
        break;
      case DownloadState::kFirstBlock:
      case DownloadState::kBlockReply:
      case DownloadState::kNextBlock:
      case DownloadState::kOptions:
        BlockPhasePass();
        break;
      case DownloadState::kDone:
      case DownloadState::kTimedOut:
        EndSequence();
        return shown_;
    }
    // Between two reads the window's messages are handled: the watchdog may fire here, and
    // the pupil may have closed the window.
    if (!Ending()) {
      window_->HandlePending();
      LookForClose();
    }
  }
}

// One try: false when the board stayed silent for the last one (the no-board ending, with
// its message, has been shown).
bool StcDownload::SyncPass() {
  ++tries_;
  window_->SetStatus(kWaitingForPower);
  if (tries_ > kQuietTries) {
    line_->SetRts(false);
    line_->SetDtr(false);
  }
  if (tries_ > kSyncTries) {
    Record("no answer to " + std::to_string(kSyncTries) + " tries; the image is deleted");
    tries_ = 0;
    Show(ending::AtPort(ending::What::kNoBoard, port_.number));
    return false;
  }
  if (!SendByte(kSync) || !Read(1) || buffer_[0] != kAnnounce) return true;
  if (!Read(40)) return true;
  line_->SetReadTimeout(100);
  window_->SetStatus(kConnecting);
  if (!Read(100)) return true;
  line_->Purge();
  state_ = DownloadState::kBaudSwitch;
  // The chip may stop answering before the erase: the switch and its confirmation are
  // bounded as the erase is.
  StartWatchdog(kSwitchLimitMs);
  if (!Wait(300)) return true;
  SendFrame(kBaudSwitch, sizeof kBaudSwitch);
  std::memset(buffer_, 0, sizeof buffer_);
  return true;
}

void StcDownload::BaudSwitchPass() {
  if (!Read(1, /*clear=*/false) || buffer_[0] == 0) return;
  window_->SetStatus(Formatted(kBaudSet, kFastLine.baud));
  line_->Purge();
  if (!Wait(1)) return;
  state_ = DownloadState::kBaudConfirm;
  line_->Reconfigure(kFastLine);
  Wait(100);
}

void StcDownload::BaudConfirmPass() {
  if (!SendFrame(kBaudConfirm, sizeof kBaudConfirm)) return;
  if (!Wait(100) || !Read(9) || buffer_[5] != 0x05) return;
  if (!Read(7)) return;
  line_->Purge();
  state_ = DownloadState::kErase;
}

void StcDownload::ErasePass() {
  line_->Purge();
  if (!SendFrame(kErase, sizeof kErase)) return;
  window_->SetStatus(kErasing);
  state_ = DownloadState::kEraseWait;
  StartWatchdog(kEraseLimitMs);
}

void StcDownload::EraseWaitPass() {
  if (!Read(1) || buffer_[0] == 0) return;
  if (!Read(16)) return;
  line_->Purge();
  StartWatchdog(kBlocksLimitMs);
  state_ = DownloadState::kFirstBlock;
  written_ = 0;
}

void StcDownload::BlockPhasePass() {
  window_->SetStatus(Formatted(kWriting, image_.last));
  if (state_ == DownloadState::kFirstBlock) {
    if (!SendBlock(kFirstBlock)) return;
    state_ = DownloadState::kBlockReply;
    if (!Wait(100)) return;
  }
  if (state_ == DownloadState::kBlockReply) {
    if (!Read(1)) return;
    if (buffer_[0] != 0) {
      if (!Read(7)) return;
      line_->Purge();
      if (!Wait(1)) return;
      state_ = written_ > image_.last || written_ >= kFlashEnd ? DownloadState::kOptions
                                                               : DownloadState::kNextBlock;
    }
  }
  if (state_ == DownloadState::kNextBlock) {
    if (!SendBlock(kNextBlock)) return;
    state_ = DownloadState::kBlockReply;
  }
  if (state_ == DownloadState::kOptions) {
    if (!Wait(1)) return;
    const std::vector<unsigned char> options = OptionsPayload();
    if (!SendFrame(options.data(), options.size()) || !Read(1) || buffer_[0] == 0) return;
    if (!Read(7)) return;
    line_->Purge();
    if (!Wait(1)) return;
    state_ = DownloadState::kDone;
  }
}

void StcDownload::EndSequence() {
  const bool done = state_ == DownloadState::kDone;
  Record(done ? "written: " + std::to_string(written_ / kBlock) + " blocks of " +
                    std::to_string(kBlock) + " bytes and the options"
              : std::string("ended as timed out"));
  window_->StopWatchdog();
  if (done) window_->SetStatus(kWritten);
  window_->PumpWait(100);
  window_->SetProgress(0);
  line_->Close();
  window_->PumpWait(1000);
  window_->SetStatus(done ? kRunning : kTimedOutStatus);
  if (done) Show(ending::Ending());
  window_->Quit();
}

void StcDownload::StartWatchdog(unsigned ms) {
  watchdog_modal_ = window_->ModalMs();
  watchdog_added_ = 0;
  window_->StartWatchdog(ms);
}

void StcDownload::OnWatchdog() {
  window_->StopWatchdog();  // it fires once
  if (state_ == DownloadState::kDone || Ending()) return;
  // The pupil held the system menu open, dragged the caption or read the About box: the
  // download stood still meanwhile, inside that loop, and the limit counts only the time
  // outside it. The watchdog fires again once the time not yet added has passed (in a loop
  // that still runs, again and again until it ends).
  const unsigned long long held = window_->ModalMs() - watchdog_modal_;
  if (held > watchdog_added_) {
    const unsigned long long more = held - watchdog_added_;
    watchdog_added_ = held;
    Record("the watchdog's limit moved on by " + std::to_string(more) + " ms while " +
           PhaseOf(state_) + ": the window was held in a menu, a drag or the About box");
    window_->StartWatchdog(static_cast<unsigned>(more));
    return;
  }
  Record(std::string("the watchdog fired while ") + PhaseOf(state_) + ", after " +
         std::to_string(written_ / kBlock) + " blocks");
  Show(ending::Of(ending::What::kDownloadTimedOut));
  state_ = DownloadState::kTimedOut;
  line_->Close();
  window_->Quit();
}

bool StcDownload::SendFrame(const unsigned char* payload, size_t n) {
  if (Ending()) return false;
  const std::vector<unsigned char> frame = Frame(payload, n);
  if (!line_->Write(frame.data(), frame.size())) PortFailed();
  return !Ending();
}

bool StcDownload::SendByte(unsigned char byte) {
  if (Ending()) return false;
  if (!line_->Write(&byte, 1)) PortFailed();
  return !Ending();
}

// The next 128 image bytes at the address of the bytes sent so far; bytes past the end of
// the image are sent as erased flash (0xFF).
bool StcDownload::SendBlock(unsigned char command) {
  unsigned char payload[5 + kBlock];
  payload[0] = command;
  payload[1] = static_cast<unsigned char>((written_ >> 8) & 0xFF);
  payload[2] = static_cast<unsigned char>(written_ & 0xFF);
  payload[3] = 0x5A;
  payload[4] = 0xA5;
  std::memset(payload + 5, 0xFF, kBlock);
  const long size = static_cast<long>(image_.bytes.size());
  if (written_ < size)
    std::memcpy(payload + 5, image_.bytes.data() + written_,
                static_cast<size_t>(std::min<long>(kBlock, size - written_)));
  if (!SendFrame(payload, sizeof payload)) return false;
  written_ += kBlock;
  ShowProgress();
  return true;
}

void StcDownload::ShowProgress() {
  // A last byte of 0 is one block: the bar is full after it.
  const long base = image_.last > 0 ? image_.last : 1;
  window_->SetProgress(static_cast<int>(written_ * 100 / base));
}

bool StcDownload::Read(size_t count, bool clear) {
  if (clear) std::memset(buffer_, 0, sizeof buffer_);
  if (Ending()) return false;
  if (!line_->Read(buffer_, count < sizeof buffer_ ? count : sizeof buffer_)) PortFailed();
  return !Ending();
}

// The wait handled the window's messages up to its end: it tells of a close itself, and the
// next block goes out without another look at the messages.
bool StcDownload::Wait(unsigned ms) {
  if (window_->PumpWait(ms)) closed_ = true;
  return !Ending();
}

bool StcDownload::LookForClose() {
  if (!closed_ && window_->CloseRequested()) closed_ = true;
  return closed_;
}

// The pupil closed the window: the run ends without a message, the port free, the image
// kept (a close is not the missing board).
void StcDownload::CloseSequence() {
  Record(std::string("the window was closed while ") + PhaseOf(state_) + "; the image is kept");
  Show(ending::Of(ending::What::kClosed));
  window_->StopWatchdog();
  line_->Close();
  window_->Quit();
}

// The line failed (a USB adapter pulled out makes every call fail at once): the download ends
// at once, the board's flash half written, the image kept for the next try, the port closed
// so that the adapter plugged in again finds it free.
void StcDownload::PortFailed() {
  if (Ending()) return;
  port_failed_ = true;
  Record(port_.name + " failed while " + PhaseOf(state_) + ", after " +
         std::to_string(written_ / kBlock) + " blocks; the image is kept");
}

void StcDownload::PortGoneSequence() {
  ending::Ending gone = line_->FailureEnding();
  gone.port = port_.number;
  window_->StopWatchdog();
  line_->Close();
  Show(gone);
  window_->Quit();
}

void StcDownload::Show(const ending::Ending& e) {
  shown_ = e;
  Present(e, *line_, window_);
}

void StcDownload::RecordPhase() {
  const char* phase = PhaseOf(state_);
  if (phase == phase_) return;
  const unsigned long long now = host::Milliseconds();
  const unsigned long long took = now - phase_start_;
  std::string line = std::string(phase_ ? phase_ : "") + " took " + std::to_string(took) + " ms";
  if (phase_ == PhaseOf(DownloadState::kSync)) line += " (" + std::to_string(tries_) + " tries)";
  if (phase_ == PhaseOf(DownloadState::kFirstBlock))
    line += " (" + std::to_string(written_ / kBlock) + " blocks)";
  if (state_ == DownloadState::kBaudConfirm)
    line += "; the line is now at " + std::to_string(kFastLine.baud) + " baud";
  Record(line + "; now " + phase);
  phase_ = phase;
  phase_start_ = now;
}

void StcDownload::Record(const std::string& what) { runlog::Note("download: " + what); }

}  // namespace stcprog
