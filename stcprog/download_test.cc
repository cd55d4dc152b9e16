// The download engine against a scripted chip and a window with a clock of its own: the
// frames byte for byte, the order of the requests, the modem lines, the progress, the texts,
// the watchdog and every ending.
#include "stcprog/download.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/run_log.h"
#include "stcprog/stc_texts.h"
#include "tests/support/download_model.h"
#include "tests/support/stc_chip.h"
#include "tests/support/test_util.h"

using namespace stcprog;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Hex(const char* text) {
  Bytes bytes;
  for (const char* p = text; *p;) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    bytes.push_back(static_cast<unsigned char>(std::stoul(std::string(p, 2), nullptr, 16)));
    p += 2;
  }
  return bytes;
}

// Time in milliseconds, shared by the line and the window.
struct Clock {
  long now = 0;
};

// A chip on the other end of the line: it answers each request as told, and the line's
// reads take the time the port's time-outs give.
class ScriptedLine : public SerialLine {
 public:
  explicit ScriptedLine(Clock* clock) : clock_(clock) {}

  // The chip: answers the sync after this many sync bytes; the requests (by command byte,
  // 0x7F for the sync) it leaves unanswered, and those it answers once with 0x00 first.
  int answer_after = 1;
  std::map<int, bool> silent;     // command -> no answer from then on
  std::map<int, int> zero_first;  // command -> how many 0x00 answers before the real one
  int silent_after_blocks = -1;   // blocks answered before the chip falls silent
  bool open_fails = false;
  // The adapter pulled out: from this read or write on (counted from 0), every one fails.
  int fail_from_io = -1;
  // The engine, for the state of each read and write.
  const StcDownload* engine = nullptr;
  // The serial ports of this PC, for the messages about the port.
  std::vector<SerialPortInfo> ports;

  std::vector<Bytes> writes;
  std::vector<long> write_times;
  // Every read ('r') and write ('w') asked, with the engine's state then.
  std::vector<std::pair<char, DownloadState>> io;
  // modem lines, time-outs, reconfigure, open, close, the port list
  mutable std::vector<std::string> calls;
  int sync_bytes = 0;
  int blocks = 0;
  bool open = false;
  long failed_at = -1;  // when the first read or write failed

  bool Open(const std::string& device, const LineSettings& line) override {
    calls.push_back("open " + device + " " + std::to_string(line.baud) + line.parity +
                    std::to_string(line.data_bits) + std::to_string(line.stop_bits));
    open = !open_fails;
    return open;
  }
  bool SetReadTimeout(unsigned constant_ms) override {
    calls.push_back("timeout " + std::to_string(constant_ms));
    constant_ = constant_ms;
    return true;
  }
  void Reconfigure(const LineSettings& line) override {
    calls.push_back("baud " + std::to_string(line.baud) + line.parity +
                    std::to_string(line.data_bits) + std::to_string(line.stop_bits));
  }
  bool Read(unsigned char* buffer, size_t count) override {
    EXPECT_TRUE(open) << "read on a closed port";
    if (Fails('r')) return false;
    size_t got = 0;
    while (got < count && !pending_.empty()) {
      buffer[got++] = pending_.front();
      pending_.pop_front();
    }
    if (got == 0) clock_->now += static_cast<long>(50 * count + constant_);
    if (got > 0 && got < count) clock_->now += 50;
    return true;
  }
  bool Write(const unsigned char* buffer, size_t count) override {
    EXPECT_TRUE(open) << "write on a closed port";
    if (Fails('w')) return false;
    writes.emplace_back(buffer, buffer + count);
    write_times.push_back(clock_->now);
    pending_.clear();  // the write's purge
    Answer(writes.back());
    return true;
  }
  ending::Ending FailureEnding() const override {
    ending::Ending gone = ending::Of(ending::What::kPortGone);
    gone.detail = "ReadFile() failed: error 22";
    return gone;
  }
  void Purge() override { pending_.clear(); }
  void SetRts(bool on) override { calls.push_back(on ? "SETRTS" : "CLRRTS"); }
  void SetDtr(bool on) override { calls.push_back(on ? "SETDTR" : "CLRDTR"); }
  void Close() override {
    calls.push_back("close");
    open = false;
  }
  std::vector<SerialPortInfo> PortsOfThisPc() const override {
    calls.push_back("ports");
    return ports;
  }

  std::vector<std::string> Modem() const {
    std::vector<std::string> lines;
    for (const std::string& c : calls)
      if (c.size() == 6 &&
          (c.find("RTS") != std::string::npos || c.find("DTR") != std::string::npos))
        lines.push_back(c);
    return lines;
  }

 private:
  // Records the read or write; true when it fails.
  bool Fails(char kind) {
    io.emplace_back(kind, engine ? engine->state() : DownloadState::kSync);
    const bool fails = fail_from_io >= 0 && static_cast<int>(io.size()) > fail_from_io;
    if (fails && failed_at < 0) failed_at = clock_->now;
    return fails;
  }

  void Reply(int command, const Bytes& reply) {
    if (silent.count(command)) return;
    if (zero_first[command] > 0) {  // a 0x00 ahead of the reply
      --zero_first[command];
      pending_.push_back(0x00);
    }
    pending_.insert(pending_.end(), reply.begin(), reply.end());
  }

  void Answer(const Bytes& request) {
    if (request.size() == 1 && request[0] == stc_chip::kSync) {
      if (++sync_bytes >= answer_after) Reply(stc_chip::kSync, stc_chip::Announcement());
      return;
    }
    const int command = stc_chip::CommandOf(request);
    ASSERT_GE(command, 0) << "a write that is neither a sync byte nor a request";
    const Bytes reply = stc_chip::Reply(static_cast<unsigned char>(command));
    if (command == 0x02 || command == 0x22) {
      if (silent_after_blocks >= 0 && blocks >= silent_after_blocks) return;
      ++blocks;
    }
    Reply(command, reply);
  }

  Clock* clock_;
  unsigned constant_ = 50;
  std::deque<unsigned char> pending_;
};

// The window: texts, bar and messages recorded; waits move the clock, and the watchdog fires
// when its time has come inside a wait, between two reads or inside a message box.
class ClockWindow : public DownloadWindow {
 public:
  explicit ClockWindow(Clock* clock) : clock_(clock) {}
  StcDownload* engine = nullptr;
  long message_open_ms = 0;  // how long the pupil leaves a message box open

  std::vector<std::string> statuses, messages;
  std::vector<int> progress;
  std::vector<std::pair<long, unsigned>> watchdog_starts;  // when, how long
  std::vector<long> watchdog_fired;
  int quits = 0;

  void SetStatus(const std::string& text) override {
    if (statuses.empty() || statuses.back() != text) statuses.push_back(text);
  }
  void SetProgress(int position) override { progress.push_back(position); }
  void ShowMessage(const std::string& text) override {
    messages.push_back(text);
    Advance(message_open_ms);  // the box's own loop serves the timers meanwhile
  }
  void StartWatchdog(unsigned ms) override {
    watchdog_starts.emplace_back(clock_->now, ms);
    due_ = clock_->now + ms;
    period_ = ms;
  }
  void StopWatchdog() override { due_ = -1; }
  bool PumpWait(unsigned ms) override {
    Advance(ms);
    return CloseRequested();
  }
  void HandlePending() override {
    if (loop_in_state && loop_start < 0 && engine->state() == loop_in) {
      loop_start = clock_->now;
      Advance(loop_ms);  // the loop serves the timers meanwhile
      return;
    }
    Advance(0);
  }
  // The pupil holds a modal loop of the window (the system menu) open this long, entered the
  // first time the engine handles the pending messages in this state.
  bool loop_in_state = false;
  DownloadState loop_in = DownloadState::kSync;
  long loop_ms = 0;
  long loop_start = -1;
  unsigned long long ModalMs() override {
    if (loop_start < 0) return 0;
    return static_cast<unsigned long long>(std::min(clock_->now, loop_start + loop_ms) -
                                           loop_start);
  }
  void Quit() override { ++quits; }
  std::vector<bool> fine_timers;  // each request and release, in order
  void FineTimers(bool on) override { fine_timers.push_back(on); }
  // The pupil closes the window the first time the engine looks while in this state.
  bool close_in_state = false;
  DownloadState close_in = DownloadState::kSync;
  long closed_at = -1;
  bool CloseRequested() override {
    if (closed_at < 0 && close_in_state && engine->state() == close_in) closed_at = clock_->now;
    return closed_at >= 0;
  }

 private:
  // A window timer repeats until it is stopped: it fires again a period later unless the
  // handler stopped or restarted it.
  // A timer due inside its own handler (a message box's loop serves the timers) fires there
  // again, as on Windows; a few levels show a handler that does not stop it.
  void Advance(long ms) {
    const long until = clock_->now + ms;
    while (due_ >= 0 && due_ <= until && depth_ < 3) {
      clock_->now = std::max(clock_->now, due_);
      const long fired = due_;
      watchdog_fired.push_back(clock_->now);
      ++depth_;
      engine->OnWatchdog();
      --depth_;
      if (due_ == fired) due_ = fired + period_;
    }
    clock_->now = std::max(clock_->now, until);
  }

  Clock* clock_;
  long due_ = -1;
  long period_ = 0;
  int depth_ = 0;
};

struct Session {
  Clock clock;
  ScriptedLine line{&clock};
  ClockWindow window{&clock};
  StcDownload engine{&line, &window};
  ScratchFolder scratch;

  Session() {
    window.engine = &engine;
    line.engine = &engine;
  }

  // The download of the image bytes up to the last one to send, through COM3 (its device
  // "dev3"); shown: the ending it returned.
  void Start(long last, const std::string& bytes = std::string(65536, '\xFF')) {
    Image image;
    image.bytes.assign(bytes.begin(), bytes.end());
    image.last = last;
    shown = engine.Run({3, "COM3", "dev3"}, std::move(image));
  }
  ending::Ending shown;

  // The frames written, by command (0x7F for sync bytes), in order.
  std::vector<int> Commands() const {
    std::vector<int> commands;
    for (const Bytes& w : line.writes) commands.push_back(w.size() == 1 ? w[0] : w[5]);
    return commands;
  }
  std::vector<long> BlockAddresses() const {
    std::vector<long> addresses;
    for (const Bytes& w : line.writes)
      if (w.size() > 8 && (w[5] == 0x22 || w[5] == 0x02)) addresses.push_back(w[6] << 8 | w[7]);
    return addresses;
  }
};

TEST(Frame, TheProtocolsExamples) {
  const Bytes confirm = {0x05, 0x00, 0x00, 0x5A, 0xA5};
  const Bytes erase = {0x03, 0x00, 0x00, 0x5A, 0xA5};
  const Bytes baud = {0x01, 0x00, 0x40, 0xFF, 0xCC, 0x00, 0x00, 0x97};
  EXPECT_EQ(Frame(confirm.data(), confirm.size()), Hex("46 B9 6A 00 0B 05 00 00 5A A5 01 79 16"));
  EXPECT_EQ(Frame(erase.data(), erase.size()), Hex("46 B9 6A 00 0B 03 00 00 5A A5 01 77 16"));
  EXPECT_EQ(Frame(baud.data(), baud.size()),
            Hex("46 B9 6A 00 0E 01 00 40 FF CC 00 00 97 03 1B 16"));
}

TEST(Download, AFullRunFrameByFrame) {
  Session run;
  std::string image(65536, '\xFF');
  for (int i = 0; i < 301; ++i) image[static_cast<size_t>(i)] = static_cast<char>(i * 3 + 1);
  run.Start(300, image);
  // One sync byte at the start and one per try; the chip answered the first.
  EXPECT_EQ(run.Commands(),
            (std::vector<int>{0x7F, 0x7F, 0x01, 0x05, 0x03, 0x22, 0x02, 0x02, 0x04}));
  EXPECT_EQ(run.BlockAddresses(), (std::vector<long>{0, 128, 256}));
  EXPECT_EQ(run.line.writes[2], Hex("46 B9 6A 00 0E 01 00 40 FF CC 00 00 97 03 1B 16"));
  EXPECT_EQ(run.line.writes[3], Hex("46 B9 6A 00 0B 05 00 00 5A A5 01 79 16"));
  EXPECT_EQ(run.line.writes[4], Hex("46 B9 6A 00 0B 03 00 00 5A A5 01 77 16"));
  // Blocks: 141 bytes, length 0x8B, the image bytes in order, erased flash past the program.
  for (size_t k = 0; k < 3; ++k) {
    const Bytes& block = run.line.writes[5 + k];
    ASSERT_EQ(block.size(), 141u);
    EXPECT_EQ(block[4], 0x8B);
    EXPECT_EQ(Bytes(block.begin() + 8, block.begin() + 10), Hex("5A A5"));
    EXPECT_EQ(std::string(block.begin() + 10, block.begin() + 138), image.substr(128 * k, 128));
  }
  const Bytes& options = run.line.writes[8];
  ASSERT_EQ(options.size(), 53u);
  EXPECT_EQ(options[4], 0x33);
  EXPECT_EQ(Bytes(options.begin() + 5, options.begin() + 10), Hex("04 00 00 5A A5"));
  EXPECT_EQ(Bytes(options.end() - 3, options.end()), Hex("25 F2 16"));
  // The line: 2400 8E1, time-outs, the modem lines in their order (RTS left set: the chip
  // answered within eight tries), 115200 after the switch, closed at the end.
  EXPECT_EQ(run.line.calls, (std::vector<std::string>{"open dev3 2400E81", "timeout 50", "CLRRTS",
                                                      "CLRDTR", "SETRTS", "CLRDTR", "timeout 100",
                                                      "baud 115200E81", "close"}));
  EXPECT_EQ(run.window.progress, (std::vector<int>{42, 85, 128, 0}));
  EXPECT_EQ(run.window.statuses,
            (std::vector<std::string>{kWaitingForPower, kConnecting,
                                      "\xB2\xA8\xCC\xD8\xC2\xCA"
                                      "115200 \xC9\xE8\xD6\xC3\xB3\xC9\xB9\xA6",
                                      kErasing,
                                      "\xB9\xB2"
                                      "300\xD7\xD6\xBD\xDA\xD0\xB4\xC8\xEB\xD6\xD0",
                                      kWritten, kRunning}));
  EXPECT_TRUE(run.window.messages.empty());
  EXPECT_EQ(run.window.quits, 1);
  EXPECT_TRUE(run.shown.ok());
  EXPECT_EQ(run.engine.state(), DownloadState::kDone);
  // The watchdog: 3000 ms from the baud switch, 3000 from the erase, 30000 from its answer.
  ASSERT_EQ(run.window.watchdog_starts.size(), 3u);
  EXPECT_EQ(run.window.watchdog_starts[1].first, run.line.write_times[4]);
  EXPECT_EQ(run.window.watchdog_starts[1].second, 3000u);
  EXPECT_EQ(run.window.watchdog_starts[2].second, 30000u);
  EXPECT_TRUE(run.window.watchdog_fired.empty());
}

TEST(Download, BlocksCoverBytesZeroToTheLastByteToSend) {
  const struct {
    long last;
    size_t blocks;
  } cases[] = {{0, 1}, {1, 1}, {100, 1}, {127, 1}, {128, 2}, {299, 3}, {65535, 512}, {65536, 512}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.last);
    Session run;
    run.Start(c.last);
    const std::vector<long> addresses = run.BlockAddresses();
    ASSERT_EQ(addresses.size(), c.blocks);
    for (size_t k = 0; k < addresses.size(); ++k)
      EXPECT_EQ(addresses[k], static_cast<long>(128 * k));
    EXPECT_EQ(run.Commands().back(), 0x04);
    EXPECT_EQ(run.engine.state(), DownloadState::kDone);
    // 512 blocks at 115200 baud fit the 30000 ms of the watchdog.
    EXPECT_TRUE(run.window.watchdog_fired.empty());
  }
}

TEST(Download, LateChipFindsTheLinesCleared) {
  Session run;
  run.line.answer_after = 11;  // the start byte and ten tries
  run.Start(10);
  EXPECT_EQ(run.line.sync_bytes, 11);
  // Tries 9 and 10 clear RTS and DTR again.
  EXPECT_EQ(run.line.Modem(), (std::vector<std::string>{"CLRRTS", "CLRDTR", "SETRTS", "CLRDTR",
                                                        "CLRRTS", "CLRDTR", "CLRRTS", "CLRDTR"}));
  EXPECT_EQ(run.engine.state(), DownloadState::kDone);
}

// No board: after the last try the message and what to do next, then the PC's ports, listed
// only then; the board on the one USB adapter of another port is named.
TEST(Download, NoBoardAfterEightyTries) {
  Session run;
  run.line.answer_after = 1000;
  run.line.ports = {{"COM4", "USB-SERIAL CH340 (COM4)", true}, {"COM3", "通信端口 (COM3)", false}};
  run.Start(10);
  EXPECT_EQ(run.line.sync_bytes, 81);
  EXPECT_EQ(run.window.messages,
            (std::vector<std::string>{"选择端口上没有相应板子或选择错误\n"
                                      "请检查 USB 线；看到\"等待CPU重新上电\"时，给板子断电再上电\n"
                                      "这台电脑的串口：\n"
                                      "COM3  通信端口 (COM3)\nCOM4  USB-SERIAL CH340 (COM4)\n"
                                      "只有一个 USB 串口：COM4，板子可能在这个端口上"}));
  EXPECT_EQ(run.line.calls.back(), "ports");
  EXPECT_EQ(run.window.statuses.back(), kDownloadAgain);
  // The ending on which the tool deletes the image.
  EXPECT_EQ(run.shown.what, ending::What::kNoBoard);
  EXPECT_EQ(run.shown.port, 3);
  EXPECT_TRUE(run.line.open);  // the port stays open until the window goes
  EXPECT_EQ(run.window.quits, 1);
  EXPECT_GE(run.clock.now, 80 * 100);  // a silent try lasts the 1-byte read time-out
}

// A missing port: the message byte for byte, then the ports of the PC (here none).
TEST(Download, MissingPort) {
  Session run;
  run.line.open_fails = true;
  run.Start(10);
  EXPECT_TRUE(run.line.writes.empty());
  EXPECT_EQ(run.window.messages, (std::vector<std::string>{
                                     "COM3 \xC3\xBB\xD3\xD0\xB7\xA2\xCF\xD6\xA3\xAC\xBB\xF2\xB1\xBB"
                                     "\xC6\xE4\xCB\xFC\xC9\xE8\xB1\xB8\xD5\xBC\xD3\xC3"
                                     "\n没有找到任何串口"}));
  EXPECT_EQ(run.shown.what, ending::What::kPortNotOpened);
  EXPECT_EQ(run.shown.port, 3);
  EXPECT_EQ(run.window.quits, 1);
}

// A chip that stops answering ends the download through the watchdog: once, with its
// message, nothing sent or read after it, the final status saying so.
TEST(Download, SilentChipEndsThroughTheWatchdog) {
  const struct {
    const char* label;
    int silent_command;
    int silent_after_blocks;
    long limit;          // from the watchdog start that counts
    size_t start_index;  // which watchdog start
  } cases[] = {
      {"baud switch", 0x01, -1, 3000, 0}, {"baud confirm", 0x05, -1, 3000, 0},
      {"erase", 0x03, -1, 3000, 1},       {"block phase", -1, 5, 30000, 2},
      {"options", 0x04, -1, 30000, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Session run;
    if (c.silent_command >= 0) run.line.silent[c.silent_command] = true;
    run.line.silent_after_blocks = c.silent_after_blocks;
    run.window.message_open_ms = 45000;  // the pupil leaves the message open a long time
    run.Start(65535);
    ASSERT_EQ(run.window.watchdog_fired.size(), 1u);
    ASSERT_GT(run.window.watchdog_starts.size(), c.start_index);
    const auto& start = run.window.watchdog_starts[c.start_index];
    // It fires at the first wait or pause between reads after its time: a read under way
    // (at most 50 ms a byte plus the constant) is not interrupted.
    EXPECT_GE(run.window.watchdog_fired[0], start.first + c.limit);
    EXPECT_LE(run.window.watchdog_fired[0], start.first + c.limit + 1000);
    EXPECT_EQ(run.window.messages, (std::vector<std::string>{kTimedOutMessage}));
    EXPECT_EQ(run.window.statuses.back(), kTimedOutStatus);
    EXPECT_EQ(run.engine.state(), DownloadState::kTimedOut);
    EXPECT_FALSE(run.line.open);
    EXPECT_EQ(run.shown.what, ending::What::kDownloadTimedOut);
    EXPECT_GE(run.window.quits, 1);
    for (long t : run.line.write_times) EXPECT_LE(t, run.window.watchdog_fired[0]);
  }
}

// A modal loop that holds the download up (the system menu held open, the caption dragged, the
// About box) does not count towards the watchdog's limit: a loop longer than the limit ends in
// a finished download, and a silent chip times out once the limit has passed outside the loop.
TEST(Download, TheWatchdogDoesNotCountModalLoops) {
  const struct {
    const char* label;
    DownloadState state;  // where the loop is entered
    long loop_ms;
    int silent_command;  // -1: the chip answers
    long limit;          // of the watchdog start that counts (its index)
    size_t start_index;
  } cases[] = {
      {"erase wait", DownloadState::kEraseWait, 5000, -1, 3000, 1},
      {"block phase", DownloadState::kBlockReply, 40000, -1, 30000, 2},
      {"baud switch, silent", DownloadState::kBaudSwitch, 5000, 0x01, 3000, 0},
      {"erase wait, silent", DownloadState::kEraseWait, 5000, 0x03, 3000, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Session run;
    if (c.silent_command >= 0) run.line.silent[c.silent_command] = true;
    run.window.loop_in_state = true;
    run.window.loop_in = c.state;
    run.window.loop_ms = c.loop_ms;
    run.Start(65535);
    ASSERT_GE(run.window.loop_start, 0) << "the engine never handled messages in that state";
    ASSERT_GT(run.window.watchdog_starts.size(), c.start_index);
    const long start = run.window.watchdog_starts[c.start_index].first;
    // The watchdog came due inside the loop, which served it.
    ASSERT_FALSE(run.window.watchdog_fired.empty());
    EXPECT_GE(run.window.watchdog_fired[0], start + c.limit);
    EXPECT_LT(run.window.watchdog_fired[0], run.window.loop_start + c.loop_ms);
    if (c.silent_command < 0) {
      EXPECT_EQ(run.engine.state(), DownloadState::kDone);
      EXPECT_TRUE(run.window.messages.empty());
      continue;
    }
    EXPECT_EQ(run.engine.state(), DownloadState::kTimedOut);
    EXPECT_EQ(run.window.messages, (std::vector<std::string>{kTimedOutMessage}));
    const long ended = run.window.watchdog_fired.back();
    EXPECT_GE(ended, start + c.limit + c.loop_ms);
    EXPECT_LE(ended, start + c.limit + c.loop_ms + 1000);
  }
}

// A reply byte of 0x00 counts as no answer: a block is read again, not sent again; the baud
// confirmation is sent again.
TEST(Download, ZeroRepliesCountAsSilence) {
  Session run;
  run.line.zero_first[0x22] = 1;
  run.line.zero_first[0x05] = 2;
  run.Start(300);
  EXPECT_EQ(run.BlockAddresses(), (std::vector<long>{0, 128, 256}));
  std::vector<int> commands = run.Commands();
  EXPECT_EQ(std::count(commands.begin(), commands.end(), 0x05), 3);
  EXPECT_EQ(run.engine.state(), DownloadState::kDone);
}

// A close while the download waits ends the run once the read or wait in progress returns:
// no message, nothing more written, the port closed, the image closed but kept.
TEST(Download, ACloseEndsTheRunInEveryStateThatWaits) {
  const struct {
    const char* label;
    DownloadState state;
    int answer_after;  // sync bytes before the chip answers
  } cases[] = {
      {"sync", DownloadState::kSync, 30},           {"baud switch", DownloadState::kBaudSwitch, 1},
      {"erase wait", DownloadState::kEraseWait, 1}, {"block phase", DownloadState::kBlockReply, 1},
      {"options", DownloadState::kOptions, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Session run;
    run.line.answer_after = c.answer_after;
    run.window.close_in_state = true;
    run.window.close_in = c.state;
    run.Start(1000);
    ASSERT_GE(run.window.closed_at, 0) << "the engine never looked in that state";
    EXPECT_EQ(run.window.quits, 1);
    EXPECT_TRUE(run.window.messages.empty());
    EXPECT_EQ(run.line.calls.back(), "close");
    EXPECT_FALSE(run.line.open);
    for (long t : run.line.write_times) EXPECT_LE(t, run.window.closed_at);
    EXPECT_EQ(run.shown.what, ending::What::kClosed);  // not the missing board's ending
    EXPECT_LE(run.clock.now - run.window.closed_at, 5100);
    EXPECT_TRUE(run.window.watchdog_fired.empty());
  }
}

// The finer timer is asked for once and given back once on every ending.
TEST(Download, TheFineTimerIsReleasedOnEveryEnding) {
  const struct {
    const char* label;
    std::function<void(Session*)> set_up;
  } cases[] = {
      {"success", [](Session*) {}},
      {"port missing", [](Session* run) { run->line.open_fails = true; }},
      {"no board", [](Session* run) { run->line.answer_after = 1000; }},
      {"watchdog", [](Session* run) { run->line.silent[0x03] = true; }},
      {"port failed", [](Session* run) { run->line.fail_from_io = 12; }},
      {"close",
       [](Session* run) {
         run->window.close_in_state = true;
         run->window.close_in = DownloadState::kBlockReply;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Session run;
    c.set_up(&run);
    run.Start(1000);
    EXPECT_EQ(run.window.fine_timers, (std::vector<bool>{true, false}));
  }
}

// An adapter pulled out makes every read and write fail at once. Wherever the first failing
// call comes (the first read and the first write of each state, and a block's reply well into
// the image), the download ends there: nothing more read or written, no wait, one message
// naming the port, the status saying so, the port closed, the port-gone ending returned, and the
// failing call with its error in the run log.
TEST(Download, AFailingPortEndsTheRunAtOnceInEveryState) {
  Session good;
  good.Start(1000);
  ASSERT_EQ(good.engine.state(), DownloadState::kDone);
  std::vector<size_t> first;  // the first read and the first write of each state
  std::set<std::pair<char, DownloadState>> seen;
  for (size_t i = 0; i < good.line.io.size(); ++i)
    if (seen.insert(good.line.io[i]).second) first.push_back(i);
  ASSERT_GE(first.size(), 10u);
  first.push_back(good.line.io.size() - 8);  // a reply near the end of the blocks
  for (size_t at : first) {
    SCOPED_TRACE(std::string("call ") + std::to_string(at) + ", a " +
                 (good.line.io[at].first == 'r' ? "read" : "write") + " in state " +
                 std::to_string(static_cast<int>(good.line.io[at].second)));
    Session run;
    runlog::BeginIn("stcprog", run.scratch.path().string() + "/", "");
    run.line.fail_from_io = static_cast<int>(at);
    run.Start(1000);
    runlog::End(0);
    EXPECT_EQ(run.line.io.size(), at + 1);
    EXPECT_TRUE(run.engine.port_failed());
    EXPECT_EQ(run.engine.state(), good.line.io[at].second);
    EXPECT_EQ(run.window.messages,
              (std::vector<std::string>{"串口 COM3 断开了（USB 线被拔出？），请插好后重新下载"}));
    EXPECT_EQ(run.window.statuses.back(), kPortGoneStatus);
    EXPECT_EQ(run.clock.now, run.line.failed_at);  // at once
    EXPECT_EQ(run.line.calls.back(), "close");
    EXPECT_FALSE(run.line.open);
    EXPECT_EQ(run.shown.what, ending::What::kPortGone);
    EXPECT_EQ(run.window.quits, 1);
    EXPECT_TRUE(run.window.watchdog_fired.empty());
    const std::string log = ReadFile("logs/stcprog.log");
    EXPECT_NE(log.find("ending: COM3 failed during the download (unplugged?); ReadFile() failed: "
                       "error 22"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("download: COM3 failed while "), std::string::npos) << log;
  }
}

// A 512-block image on a real Windows PC, modelled: the millisecond wait after each block
// spins on the performance counter, so the block phase is that of exact waits whether the
// system runs its default 15.625 ms tick or the finer timer the download asks for (a wait that
// slept to the tick locked every block to whole ticks: 16 s instead of 10 s with a CH340-type
// adapter). Wine's timers are exact, so only the model shows it.
TEST(DownloadModel, TheBlocksDoNotWaitForTheTick) {
  for (const download_model::Adapter& adapter : {download_model::kCh340, download_model::kFtdi}) {
    SCOPED_TRACE(adapter.name);
    const auto exact = download_model::Run(65535, adapter, 0, true);
    const auto raised = download_model::Run(65535, adapter, download_model::kDefaultTickMs, true);
    const auto ticked = download_model::Run(65535, adapter, download_model::kDefaultTickMs, false);
    ASSERT_TRUE(exact.succeeded && raised.succeeded && ticked.succeeded);
    EXPECT_NEAR(exact.line_floor_s, 7.3, 0.1);
    EXPECT_LE(raised.block_phase_s, exact.block_phase_s * 1.01);
    EXPECT_LE(ticked.block_phase_s, exact.block_phase_s * 1.01);
  }
  const auto ch340 =
      download_model::Run(65535, download_model::kCh340, download_model::kDefaultTickMs, false);
  EXPECT_NEAR(ch340.block_phase_s, 10.1, 0.5);
}

}  // namespace
