/*
 * Runs the StcDownload engine in simulated time, with no real port and no real sleep. Run ties a
 * ModelLine and a ModelWindow to one Clock, which writes, reads and waits all push forward. A
 * write queues the chip's reply with an arrival time for each byte, and the engine's reads take
 * the bytes from that queue. Waits round up to timer ticks and fire the watchdog once they pass
 * its due time. Run then turns the line's two time stamps into the length of the block phase.
 */
#include "tests/support/download_model.h"

#include <cmath>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "platform/window.h"
#include "stcprog/download.h"
#include "tests/support/stc_chip.h"

namespace download_model {

namespace {

using Bytes = std::vector<unsigned char>;
constexpr double kBoardBlockWriteMs = 3.0;
constexpr double kBoardEraseMs = 250.0;

struct Clock {
  double now_ms = 0;
};

// 11 bits a byte: about 4.58 ms at 2400 baud and 0.095 ms at 115200.
double ByteMs(int baud) { return 11.0 * 1000.0 / baud; }

class ModelLine : public SerialLine {
 public:
  ModelLine(Clock* clock, const Adapter& adapter) : clock_(clock), adapter_(adapter) {}
  double first_block_ms = -1;
  double options_reply_ms = -1;

  bool Open(const std::string&, const LineSettings& line) override {
    baud_ = line.baud;
    return true;
  }
  bool SetReadTimeout(unsigned constant_ms) override {
    constant_ms_ = constant_ms;
    return true;
  }
  void Reconfigure(const LineSettings& line) override { baud_ = line.baud; }
  // The port's time-outs: the bytes asked for, or 50 ms after the last byte, or 50 ms a
  // byte plus the constant in all.
  bool Read(unsigned char* buffer, size_t count) override {
    const double deadline = clock_->now_ms + 50.0 * count + constant_ms_;
    double last = clock_->now_ms;
    size_t got = 0;
    while (got < count && !pending_.empty()) {
      // The 50 ms gap counts only after a first byte; until then the whole deadline applies.
      const double limit = got == 0 ? deadline : std::min(deadline, last + 50.0);
      if (pending_.front().at_ms > limit) break;
      // A byte that came while the engine was busy lies in the past; max keeps the clock from
      // running backwards.
      clock_->now_ms = std::max(clock_->now_ms, pending_.front().at_ms);
      last = clock_->now_ms;
      buffer[got++] = pending_.front().byte;
      pending_.pop_front();
    }
    if (got < count) clock_->now_ms = got == 0 ? deadline : std::min(deadline, last + 50.0);
    // Only the first read that brings bytes after command 0x04 sets the stamp that ends the block
    // phase.
    if (last_command_ == 0x04 && got > 0 && options_reply_ms < 0) options_reply_ms = clock_->now_ms;
    return true;
  }
  bool Write(const unsigned char* buffer, size_t count) override {
    // Unread bytes of the last reply are dropped, so they cannot pass for the answer to this
    // request.
    pending_.clear();
    clock_->now_ms += count * ByteMs(baud_);  // the write returns once the bytes are out
    const Bytes request(buffer, buffer + count);
    if (count == 1) {
      Answer(stc_chip::Announcement(), 0);
      return true;
    }
    const int command = stc_chip::CommandOf(request);
    if (command < 0) return true;
    last_command_ = command;
    // The clock already stands at the write's end, so the write's own time is taken off to get the
    // block's start.
    if ((command == 0x22) && first_block_ms < 0)
      first_block_ms = clock_->now_ms - count * ByteMs(baud_);
    const double board = command == 0x03                      ? kBoardEraseMs
                         : command == 0x22 || command == 0x02 ? kBoardBlockWriteMs
                                                              : 0.5;
    Answer(stc_chip::Reply(static_cast<unsigned char>(command)), board);
    return true;
  }
  void Purge() override { pending_.clear(); }
  void SetRts(bool) override {}
  void SetDtr(bool) override {}
  void Close() override {}

 private:
  struct Arrival {
    unsigned char byte;
    double at_ms;
  };
  // The reply crosses the line byte by byte after the board's work; the adapter hands the
  // bytes on after its latency.
  void Answer(const Bytes& reply, double board_ms) {
    // The fraction scatters the latencies over the spread, yet the same way in each run: with 16
    // ms, the first answer waits 9.9 ms more and the second 3.8 ms.
    const double spread = adapter_.latency_spread_ms * std::fmod(++answers_ * 0.6180339887, 1.0);
    const double start = clock_->now_ms + board_ms + adapter_.latency_ms + spread;
    for (size_t i = 0; i < reply.size(); ++i)
      pending_.push_back({reply[i], start + (i + 1) * ByteMs(baud_)});
  }

  Clock* clock_;
  Adapter adapter_;
  int baud_ = 2400;
  unsigned constant_ms_ = 50;
  int last_command_ = -1;
  long answers_ = 0;
  std::deque<Arrival> pending_;
};

class ModelWindow : public stcprog::DownloadWindow {
 public:
  ModelWindow(Clock* clock, double tick_ms, bool honour_fine)
      : clock_(clock), tick_ms_(tick_ms), honour_fine_(honour_fine) {}
  // Set after construction, as the engine is itself built with this window; it must be set before
  // a watchdog can fall due.
  stcprog::StcDownload* engine = nullptr;
  std::vector<std::string> messages;
  bool watchdog_fired = false;

  void SetStatus(const std::string&) override {}
  void SetProgress(int) override {}
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void StartWatchdog(unsigned ms) override { due_ms_ = clock_->now_ms + ms; }
  void StopWatchdog() override { due_ms_ = -1; }
  // The window's waits as on Windows (window_win32.cc): a short one sleeps in whole
  // milliseconds that end before its last one, each sleep ending on a tick, and spins the rest
  // on the performance counter; a longer one sleeps to its end, which comes on a tick.
  bool PumpWait(unsigned ms) override {
    const double tick = fine_ && honour_fine_ ? 1.0 : tick_ms_;
    const auto on_tick = [tick](double t) { return tick > 0 ? std::ceil(t / tick) * tick : t; };
    const double deadline = clock_->now_ms + ms;
    double now = clock_->now_ms;
    if (ms >= CProgressDlg::kExactWaitBelowMs) now = on_tick(deadline);
    // A 10 ms wait from time 0, if below the exact limit, sleeps 9 ms: a 15.625 ms tick ends it at
    // 15.625, a 1 ms tick wakes it at 9 and the spin ends it at 10.
    while (now < deadline) {
      const double sleep = std::floor(deadline - now) - 1;
      now = sleep > 0 ? on_tick(now + sleep) : deadline;  // the last millisecond spun
    }
    Advance(now);
    return false;
  }
  void HandlePending() override { Advance(clock_->now_ms); }
  void Quit() override {}
  bool CloseRequested() override { return false; }
  void FineTimers(bool on) override { fine_ = on; }

 private:
  void Advance(double until) {
    if (due_ms_ >= 0 && due_ms_ <= until) {
      clock_->now_ms = std::max(clock_->now_ms, due_ms_);
      // Disarmed before the call, so that a wait made inside OnWatchdog does not fire it again.
      due_ms_ = -1;
      watchdog_fired = true;
      engine->OnWatchdog();
    }
    clock_->now_ms = std::max(clock_->now_ms, until);
  }

  Clock* clock_;
  double tick_ms_;
  bool honour_fine_;
  bool fine_ = false;
  double due_ms_ = -1;
};

}  // namespace

Result Run(long image_bytes, const Adapter& adapter, double tick_ms, bool honour_fine) {
  Clock clock;
  ModelLine line(&clock, adapter);
  ModelWindow window(&clock, tick_ms, honour_fine);
  stcprog::StcDownload engine(&line, &window);
  window.engine = &engine;
  // The image: only its last byte to send matters here.
  stcprog::Image image;
  image.bytes.assign(65536, 0x12);
  image.last = image_bytes;
  engine.Run({3, "COM3", "COM3"}, std::move(image));
  Result result;
  // Reaching kDone is not enough: a fired watchdog or any message also counts as failure.
  result.succeeded = engine.state() == stcprog::DownloadState::kDone && !window.watchdog_fired &&
                     window.messages.empty();
  result.block_phase_s = (line.options_reply_ms - line.first_block_ms) / 1000.0;
  // image_bytes serves as the index of the last byte, so 127 gives one block and 128 gives two.
  const long blocks = image_bytes / 128 + 1;
  // For 1280 that is 11 blocks, 11 * 149 + 61 = 1700 bytes, or about 0.162 s.
  result.line_floor_s = (blocks * (141.0 + 8.0) + 53.0 + 8.0) * 11.0 / 115200.0;
  return result;
}

}  // namespace download_model
