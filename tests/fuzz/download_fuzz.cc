// The STC8 download engine against a line whose every read the fuzz input scripts, and a
// window with a clock of its own (as in stcprog/download_test.cc).
//
// Input: a flags byte (low five bits all set: the port cannot be opened; bit 5: the script may
// pull the adapter out, see 0xFC below; bit 6: it fails from the call after that read), the
// port, the image's size (0 to 1024) and how the index of the last byte to send, handed to
// the engine, follows from it, how long the pupil leaves a message box open, a seed for the image
// bytes; the rest scripts the reads. Each read takes one script byte, whose low two bits say what
// arrives:
//   0  nothing: the read lasts the port's whole time-out, 50 ms a byte plus the constant;
//   1  all the bytes asked for, taken from the input (fewer when it ends);
//   2  a number of them given by the next byte, from the input;
//   3  what a well-behaved chip answers to the last request, as far as it goes.
// A read that gets fewer bytes than asked for lasts 50 ms after the last one, plus up to
// (byte >> 2) * 10 ms more, never past the time-out. Past the input's end the chip is
// silent. Bytes take the line's time at its baud rate, 11 bits each. With flags bit 5, a
// script byte of 0xFC pulls the adapter out: that read fails (with bit 6, it is silent and
// the next read or write fails), and every read and write after it fails too.
//
// Properties:
// - the engine returns within kTimeBound of simulated time and a bound of calls (a run
//   beyond either traps at once);
// - everything written is one sync byte 0x7F or a well-formed frame (46 B9 6A, length high 0
//   and low the frame's length less 2, payload, the 16-bit sum of the bytes from offset 2 to
//   the payload's end, 16), with a known command and its payload length;
// - the requests come in the order sync bytes, baud switch, baud confirmations, erase, first
//   block, next blocks, options; each only after the reply that lets it go on has arrived;
//   the switch and the syncs at 2400 baud, the rest at 115200;
// - the k-th block is at address 128k, at most the index of the last byte to send and below
//   64 KiB, and carries the image's bytes there (0xFF past its end);
// - nothing touches a closed line; nothing is written or read after the first quit;
// - each ending is exactly one of: the port not found, no board after 80 tries, the watchdog
//   time-out, the port failed (only once the adapter is pulled out: at once, nothing read,
//   written or waited for after the failing call) and success, with its message, texts,
//   line state and the ending the engine returns; success sends every block up to the last
//   byte to send; the last call of every run is the quit, and the quit comes
//   once (on the time-out ending the watchdog quits and the end of the run quits again: see
//   kStrictQuit).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "core/port_help.h"
#include "fuzz_util.h"
#include "stcprog/download.h"
#include "stcprog/stc_texts.h"
#include "tests/support/stc_chip.h"

using namespace stcprog;

namespace {

using Bytes = std::vector<unsigned char>;
using Micros = long long;

constexpr Micros kMs = 1000;
constexpr long kBlock = 128;
constexpr long kFlash = 65536;
// The device of the port the engine is given, which the line must be opened on.
constexpr char kDevice[] = "/dev/fuzzed-port";

// The longest run: the sync tries (81 one-byte writes at 2400 baud and 81 silent one-byte
// reads of 100 ms) and the reads after the chip's announcement (40 and 100 bytes at
// 50 ms a byte plus 100) and the 300 ms pause, about 16 s; then the three watchdog limits
// (3 s, 3 s, 30 s), each overrun by at most the reads and writes between two waits (under
// 1.5 s); then the ending's 1.1 s of waits. A message box adds the time it stays open.
constexpr Micros kTimeBound = 60000 * kMs;

enum class Kind {
  kOpen,
  kTimeout,
  kBaud,
  kRead,
  kWrite,
  kPurge,
  kRts,
  kDtr,
  kClose,
  kStatus,
  kProgress,
  kMessage,
  kWatchdogStart,
  kWatchdogStop,
  kWait,
  kPending,
  kQuit,
  kFired,
};

struct Event {
  Kind kind = Kind::kOpen;
  Micros time = 0;
  long value = 0;    // baud, time-out, count asked, modem line, progress, watchdog ms, wait ms
  Bytes bytes;       // written or arrived
  std::string text;  // status or message
  bool in_watchdog = false;
  bool failed = false;  // a read or write that failed
};

struct Clock {
  Micros now = 0;
};

// Every call of the engine into the line or the window, in order, with the bound of calls.
struct Log {
  std::vector<Event> events;
  size_t limit = 0;
  bool in_watchdog = false;
  Event& Add(Kind kind, Micros now) {
    FUZZ_CHECK(events.size() < limit, "the engine made more than %zu calls", limit);
    FUZZ_CHECK(now <= 10 * kTimeBound, "the engine ran past %lld ms", now / kMs);
    events.emplace_back();
    events.back().kind = kind;
    events.back().time = now;
    events.back().in_watchdog = in_watchdog;
    return events.back();
  }
};

class ScriptedLine : public SerialLine {
 public:
  ScriptedLine(Clock* clock, FuzzInput* script, Log* log, bool open_fails, bool may_unplug,
               bool fail_after)
      : clock_(clock),
        script_(script),
        log_(log),
        open_fails_(open_fails),
        may_unplug_(may_unplug),
        fail_after_(fail_after) {}
  bool open = false;
  bool unplugged = false;  // the script pulled the adapter out

  bool Open(const std::string& device, const LineSettings& settings) override {
    Event& e = log_->Add(Kind::kOpen, clock_->now);
    const int baud = settings.baud;
    e.value = baud;
    FUZZ_CHECK(device == kDevice, "opened %s", device.c_str());
    FUZZ_CHECK(baud == 2400 && settings.parity == 'E' && settings.data_bits == 8 &&
                   settings.stop_bits == 1,
               "opened at %d %c%d%d", baud, settings.parity, settings.data_bits,
               settings.stop_bits);
    FUZZ_CHECK(!open, "opened twice");
    open = !open_fails_;
    baud_ = baud;
    return open;
  }
  bool SetReadTimeout(unsigned constant_ms) override {
    log_->Add(Kind::kTimeout, clock_->now).value = constant_ms;
    constant_ms_ = constant_ms;
    return true;
  }
  void Reconfigure(const LineSettings& settings) override {
    log_->Add(Kind::kBaud, clock_->now).value = settings.baud;
    baud_ = settings.baud;
  }
  bool Read(unsigned char* buffer, size_t count) override {
    FUZZ_CHECK(open, "a read on a closed line");
    FUZZ_CHECK(count > 0 && count <= 128, "a read of %zu bytes", count);
    const Micros limit = (50 * static_cast<Micros>(count) + constant_ms_) * kMs;
    if (failing_) return Failed(Kind::kRead, count);
    Bytes got;
    Micros extra = 0;
    if (!script_->empty()) {
      const uint8_t op = script_->Byte();
      if (may_unplug_ && op == 0xFC) {
        unplugged = failing_ = true;
        if (!fail_after_) return Failed(Kind::kRead, count);
      }
      extra = (op >> 2) * 10 * kMs;
      std::string bytes;
      switch (op & 3) {
        case 0:
          break;
        case 1:
          bytes = script_->Bytes(count);
          break;
        case 2:
          bytes = script_->Bytes(script_->Byte() % (count + 1));
          break;
        case 3:
          while (bytes.size() < count && !pending_.empty()) {
            bytes += static_cast<char>(pending_.front());
            pending_.pop_front();
          }
          break;
      }
      got.assign(bytes.begin(), bytes.end());
    }
    Micros took = static_cast<Micros>(got.size()) * ByteTime();
    if (got.size() < count) took = got.empty() ? limit : std::min(limit, took + 50 * kMs + extra);
    for (size_t i = 0; i < got.size(); ++i) buffer[i] = got[i];
    clock_->now += took;
    Event& e = log_->Add(Kind::kRead, clock_->now);
    e.value = static_cast<long>(count);
    e.bytes = got;
    return true;
  }
  bool Write(const unsigned char* buffer, size_t count) override {
    FUZZ_CHECK(open, "a write on a closed line");
    if (failing_) return Failed(Kind::kWrite, count);
    Event& e = log_->Add(Kind::kWrite, clock_->now);
    e.bytes.assign(buffer, buffer + count);
    clock_->now += static_cast<Micros>(count) * ByteTime();
    pending_.clear();  // what arrived before the write is dropped
    Answer(e.bytes);
    return true;
  }
  void Purge() override {
    log_->Add(Kind::kPurge, clock_->now);
    pending_.clear();
  }
  void SetRts(bool on) override { log_->Add(Kind::kRts, clock_->now).value = on; }
  void SetDtr(bool on) override { log_->Add(Kind::kDtr, clock_->now).value = on; }
  void Close() override {
    log_->Add(Kind::kClose, clock_->now);
    open = false;
  }

 private:
  Micros ByteTime() const { return 11 * 1000000LL / baud_; }

  // A call on the pulled-out adapter: it fails at once.
  bool Failed(Kind kind, size_t count) {
    Event& e = log_->Add(kind, clock_->now);
    e.value = static_cast<long>(count);
    e.failed = true;
    return false;
  }

  // The chip's answers: a well-behaved chip's, whatever the script lets arrive of them.
  void Answer(const Bytes& request) {
    if (request.size() == 1) {
      const Bytes announcement = stc_chip::Announcement();
      pending_.assign(announcement.begin(), announcement.end());
      return;
    }
    const int command = stc_chip::CommandOf(request);
    if (command < 0) return;
    const Bytes reply = stc_chip::Reply(static_cast<unsigned char>(command));
    pending_.assign(reply.begin(), reply.end());
  }

  Clock* clock_;
  FuzzInput* script_;
  Log* log_;
  bool open_fails_;
  bool may_unplug_;
  bool fail_after_;
  bool failing_ = false;
  int baud_ = 2400;
  unsigned constant_ms_ = 50;
  std::deque<unsigned char> pending_;
};

// The window: waits move the clock, and the watchdog fires inside a wait, between two reads
// or inside a message box once its time has come.
class ClockWindow : public DownloadWindow {
 public:
  ClockWindow(Clock* clock, Log* log, Micros message_open)
      : clock_(clock), log_(log), message_open_(message_open) {}
  StcDownload* engine = nullptr;

  void SetStatus(const std::string& text) override {
    log_->Add(Kind::kStatus, clock_->now).text = text;
  }
  void SetProgress(int position) override {
    log_->Add(Kind::kProgress, clock_->now).value = position;
  }
  void ShowMessage(const std::string& text) override {
    log_->Add(Kind::kMessage, clock_->now).text = text;
    Advance(message_open_);
  }
  void StartWatchdog(unsigned ms) override {
    log_->Add(Kind::kWatchdogStart, clock_->now).value = ms;
    due_ = clock_->now + ms * kMs;
  }
  void StopWatchdog() override {
    log_->Add(Kind::kWatchdogStop, clock_->now);
    due_ = -1;
  }
  bool PumpWait(unsigned ms) override {
    log_->Add(Kind::kWait, clock_->now).value = ms;
    Advance(ms * kMs);
    return false;
  }
  void HandlePending() override {
    log_->Add(Kind::kPending, clock_->now);
    Advance(0);
  }
  void Quit() override { log_->Add(Kind::kQuit, clock_->now); }
  bool CloseRequested() override { return false; }
  void FineTimers(bool) override {}

 private:
  void Advance(Micros span) {
    const Micros until = clock_->now + span;
    if (due_ >= 0 && due_ <= until) {
      clock_->now = std::max(clock_->now, due_);
      due_ = -1;  // a window timer repeats; the engine stops it itself
      log_->Add(Kind::kFired, clock_->now);
      log_->in_watchdog = true;
      engine->OnWatchdog();
      log_->in_watchdog = false;
    }
    clock_->now = std::max(clock_->now, until);
  }

  Clock* clock_;
  Log* log_;
  Micros message_open_;
  Micros due_ = -1;
};

// The frame's payload when bytes is a well-formed frame; traps otherwise.
Bytes ParseFrame(const Bytes& bytes) {
  const size_t size = bytes.size();
  FUZZ_CHECK(size >= 8, "a write of %zu bytes that is no sync byte", size);
  FUZZ_CHECK(bytes[0] == 0x46 && bytes[1] == 0xB9 && bytes[2] == 0x6A,
             "a frame starting %02X %02X %02X", bytes[0], bytes[1], bytes[2]);
  FUZZ_CHECK(bytes[3] == 0 && bytes[4] == size - 2, "a %zu-byte frame with length %02X %02X", size,
             bytes[3], bytes[4]);
  FUZZ_CHECK(bytes[size - 1] == 0x16, "a frame ending %02X", bytes[size - 1]);
  unsigned sum = 0;
  for (size_t i = 2; i < size - 3; ++i) sum += bytes[i];
  const unsigned sent = static_cast<unsigned>(bytes[size - 3]) << 8 | bytes[size - 2];
  FUZZ_CHECK(sent == (sum & 0xFFFF), "frame sum %04X, expected %04X", sent, sum & 0xFFFF);
  return Bytes(bytes.begin() + 5, bytes.end() - 3);
}

// The payload length of each request; 0 for a command the engine has no business sending.
size_t PayloadLength(unsigned char command) {
  switch (command) {
    case 0x01:
      return 8;  // baud switch
    case 0x05:
      return 5;  // baud confirmation
    case 0x03:
      return 5;  // erase
    case 0x22:
      return 133;  // first block: command, address, 5A A5, 128 bytes
    case 0x02:
      return 133;  // next block
    case 0x04:
      return 45;  // options
    default:
      return 0;
  }
}

unsigned char ImageByte(unsigned seed, size_t i) {
  uint32_t x = (static_cast<uint32_t>(i) + 1) * 2654435761u ^ seed * 40503u;
  x ^= x >> 16;
  x *= 2246822519u;
  x ^= x >> 13;
  // Runs of erased flash are common in real images.
  return (x & 0xC0) == 0xC0 ? 0xFF : static_cast<unsigned char>(x);
}

// The reads since a request: whether a one-byte read brought a non-zero byte and a read of
// `then` bytes followed it.
bool ReplyArrived(const std::vector<const Event*>& reads, size_t then) {
  for (size_t i = 0; i < reads.size(); ++i) {
    if (reads[i]->value != 1 || reads[i]->bytes.empty() || reads[i]->bytes[0] == 0) continue;
    for (size_t j = i + 1; j < reads.size(); ++j)
      if (static_cast<size_t>(reads[j]->value) == then) return true;
  }
  return false;
}

bool StrictQuit() {
  const char* strict = std::getenv("LUMO_FUZZ_QUIT_ONCE");
  return strict && *strict && *strict != '0';
}
// When set, the time-out ending must also quit only once.
const bool kStrictQuit = StrictQuit();
// When set, each run prints its ending (for checking the seed corpus).
const bool kVerbose = std::getenv("LUMO_FUZZ_VERBOSE") != nullptr;

enum class Phase { kSyncing, kSwitched, kConfirming, kErasing, kBlocks, kOptions };

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterScratchFolder("lumo-download-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const uint8_t flags = in.Byte();
  const bool open_fails = (flags & 0x1F) == 0x1F;
  const bool may_unplug = (flags & 0x20) != 0;
  const bool fail_after = (flags & 0x40) != 0;
  const int port = in.Byte();
  const size_t file_size = in.Word() % 1025;
  long last;
  switch (in.Byte() % 8) {
    case 4:
      last = 0;
      break;
    case 5:
      last = static_cast<long>(in.Word() % (file_size + 300));
      break;
    case 6:
      last = static_cast<long>(in.Word());
      break;
    case 7:
      last = kFlash + static_cast<long>(in.Word() % 8);
      break;
    default:
      last = file_size > 0 ? static_cast<long>(file_size) - 1 : 0;
      break;
  }
  const Micros message_open = in.Byte() * 200 * kMs;
  const unsigned seed = in.Word();
  std::string image_bytes(file_size, '\0');
  for (size_t i = 0; i < file_size; ++i) image_bytes[i] = static_cast<char>(ImageByte(seed, i));

  Clock clock;
  Log log;
  // A call that neither takes a script byte nor lets 50 ms pass comes at most a few dozen
  // times between two that do.
  log.limit = 40 * (in.left() + (kTimeBound + 2 * message_open) / (50 * kMs) + 100);
  ScriptedLine line(&clock, &in, &log, open_fails, may_unplug, fail_after);
  ClockWindow window(&clock, &log, message_open);
  StcDownload engine(&line, &window);
  window.engine = &engine;
  Image image;
  image.bytes.assign(image_bytes.begin(), image_bytes.end());
  image.last = last;
  const ending::Ending shown = engine.Run({port, PortName(port), kDevice}, std::move(image));

  FUZZ_CHECK(clock.now <= kTimeBound + 2 * message_open, "the run took %lld ms", clock.now / kMs);
  const std::vector<Event>& events = log.events;
  FUZZ_CHECK(!events.empty() && events.back().kind == Kind::kQuit,
             "the run does not end with the quit");

  // The requests, their order and the replies that let each go on.
  Phase phase = Phase::kSyncing;
  int syncs = 0, baud = 2400, quits = 0, fired = 0;
  long blocks = 0;
  const long expected_blocks = std::min(last, kFlash - 1) / kBlock + 1;
  bool closed = false, announced = false, quit_seen = false;
  std::vector<const Event*> reads;  // since the last write
  std::vector<std::string> messages;
  std::string last_status;
  std::vector<long> progress;
  Micros fired_at = -1, due = -1;
  int set_rts = 0;
  const Event* failure = nullptr;  // the first read or write that failed
  for (const Event& e : events) {
    if (failure) {
      FUZZ_CHECK(e.kind == Kind::kWatchdogStop || e.kind == Kind::kClose ||
                     e.kind == Kind::kStatus || e.kind == Kind::kMessage || e.kind == Kind::kQuit,
                 "call %d after the line failed", static_cast<int>(e.kind));
    }
    if (e.failed) {
      failure = &e;
      FUZZ_CHECK(line.unplugged, "a call failed before the adapter was pulled out");
    }
    if (quit_seen)
      FUZZ_CHECK(e.kind != Kind::kRead && e.kind != Kind::kWrite && e.kind != Kind::kOpen &&
                     e.kind != Kind::kBaud,
                 "the line used after the quit");
    if (fired_at >= 0)
      FUZZ_CHECK(e.kind != Kind::kRead && e.kind != Kind::kWrite,
                 "the line used after the watchdog fired");
    switch (e.kind) {
      case Kind::kBaud:
        FUZZ_CHECK(phase == Phase::kSwitched && e.value == 115200, "baud %ld after phase %d",
                   e.value, static_cast<int>(phase));
        baud = static_cast<int>(e.value);
        break;
      case Kind::kRead:
        if (e.failed) break;
        reads.push_back(&e);
        if (phase == Phase::kSyncing && reads.size() == 1 && e.value == 1 && !e.bytes.empty() &&
            e.bytes[0] == 0x46)
          announced = true;
        break;
      case Kind::kClose:
        closed = true;
        break;
      case Kind::kRts:
        set_rts += e.value != 0;
        break;
      case Kind::kDtr:
        FUZZ_CHECK(e.value == 0, "DTR set");
        break;
      case Kind::kStatus:
        last_status = e.text;
        break;
      case Kind::kProgress:
        progress.push_back(e.value);
        break;
      case Kind::kMessage:
        messages.push_back(e.text);
        break;
      case Kind::kWatchdogStart:
        due = e.time + e.value * kMs;
        break;
      case Kind::kFired:
        ++fired;
        fired_at = e.time;
        FUZZ_CHECK(due >= 0 && e.time >= due, "the watchdog fired at %lld ms, due at %lld ms",
                   e.time / kMs, due / kMs);
        FUZZ_CHECK(e.time <= due + 1500 * kMs, "the watchdog fired %lld ms after its time",
                   (e.time - due) / kMs);
        break;
      case Kind::kQuit:
        ++quits;
        if (!quit_seen) {
          quit_seen = true;
          // The first quit ends the run, or (time-out) comes from the watchdog.
          FUZZ_CHECK(&e == &events.back() || e.in_watchdog, "a quit before the end");
        }
        break;
      case Kind::kWrite: {
        if (e.failed) break;
        if (e.bytes.size() == 1) {
          FUZZ_CHECK(e.bytes[0] == 0x7F, "a single byte %02X written", e.bytes[0]);
          FUZZ_CHECK(phase == Phase::kSyncing && baud == 2400, "a sync byte after the sync");
          ++syncs;
          FUZZ_CHECK(syncs <= 81, "sync byte %d", syncs);
          reads.clear();
          break;
        }
        const Bytes payload = ParseFrame(e.bytes);
        FUZZ_CHECK(!payload.empty(), "an empty frame");
        const unsigned char command = payload[0];
        FUZZ_CHECK(baud == (command == 0x01 ? 2400 : 115200), "command %02X at %d baud", command,
                   baud);
        FUZZ_CHECK(PayloadLength(command) == payload.size(), "command %02X with %zu payload bytes",
                   command, payload.size());
        if (command != 0x01)
          FUZZ_CHECK(payload[3] == 0x5A && payload[4] == 0xA5, "command %02X without 5A A5",
                     command);
        switch (command) {
          case 0x01:
            FUZZ_CHECK(phase == Phase::kSyncing && announced,
                       "the baud switch before the "
                       "chip announced itself");
            phase = Phase::kSwitched;
            break;
          case 0x05:
            if (phase == Phase::kSwitched) {
              bool answered = false;
              for (const Event* r : reads)
                answered = answered || (r->value == 1 && !r->bytes.empty() && r->bytes[0] != 0);
              FUZZ_CHECK(answered, "the baud confirmation before the switch's answer");
              phase = Phase::kConfirming;
            }
            FUZZ_CHECK(phase == Phase::kConfirming, "a baud confirmation in phase %d",
                       static_cast<int>(phase));
            break;
          case 0x03: {
            FUZZ_CHECK(phase == Phase::kConfirming, "the erase in phase %d",
                       static_cast<int>(phase));
            bool confirmed = false;
            for (size_t i = 0; i < reads.size(); ++i) {
              const Event* r = reads[i];
              if (r->value != 9 || r->bytes.size() < 6 || r->bytes[5] != 0x05) continue;
              for (size_t j = i + 1; j < reads.size(); ++j)
                confirmed = confirmed || reads[j]->value == 7;
            }
            FUZZ_CHECK(confirmed, "the erase before the confirmation's answer");
            phase = Phase::kErasing;
            break;
          }
          case 0x22:
          case 0x02: {
            if (command == 0x22) {
              FUZZ_CHECK(phase == Phase::kErasing && blocks == 0, "the first block in phase %d",
                         static_cast<int>(phase));
              FUZZ_CHECK(ReplyArrived(reads, 16), "the first block before the erase's answer");
              phase = Phase::kBlocks;
            } else {
              FUZZ_CHECK(phase == Phase::kBlocks && blocks > 0, "a next block in phase %d",
                         static_cast<int>(phase));
              FUZZ_CHECK(ReplyArrived(reads, 7), "block %ld before the last one's answer", blocks);
            }
            const long address = payload[1] << 8 | payload[2];
            FUZZ_CHECK(address == kBlock * blocks, "block %ld at address %ld", blocks, address);
            FUZZ_CHECK(address <= last && address < kFlash,
                       "a block at %ld for an image whose last byte to send is %ld", address, last);
            for (long i = 0; i < kBlock; ++i) {
              const size_t at = static_cast<size_t>(address + i);
              const unsigned char expected =
                  at < image_bytes.size() ? static_cast<unsigned char>(image_bytes[at]) : 0xFF;
              FUZZ_CHECK(payload[5 + i] == expected, "block byte %zu is %02X, the image has %02X",
                         at, payload[5 + i], expected);
            }
            ++blocks;
            break;
          }
          case 0x04:
            if (phase == Phase::kBlocks) {
              FUZZ_CHECK(ReplyArrived(reads, 7), "the options before the last block's answer");
              FUZZ_CHECK(blocks == expected_blocks, "options after %ld blocks of %ld", blocks,
                         expected_blocks);
              phase = Phase::kOptions;
            }
            FUZZ_CHECK(phase == Phase::kOptions, "options in phase %d", static_cast<int>(phase));
            break;
          default:
            FUZZ_CHECK(false, "command %02X", command);
        }
        reads.clear();
        break;
      }
      default:
        break;
    }
  }
  FUZZ_CHECK(set_rts <= 1, "RTS set %d times", set_rts);

  // Exactly one ending, with what belongs to it.
  const bool no_port = events.front().kind == Kind::kOpen && open_fails;
  if (kVerbose) {
    const char* ending = no_port                                      ? "port not found"
                         : engine.port_failed()                       ? "port failed"
                         : engine.state() == DownloadState::kDone     ? "success"
                         : engine.state() == DownloadState::kTimedOut ? "time-out"
                                                                      : "no board";
    std::fprintf(stderr, "ending: %s after %lld ms, %ld of %ld blocks, %d quits\n", ending,
                 clock.now / kMs, blocks, expected_blocks, quits);
  }
  if (no_port) {
    char text[128];
    std::snprintf(text, sizeof text, kPortNotFound, port);
    // The line lists no port of the PC: the message is followed by the help that says so.
    FUZZ_CHECK(events.size() == 3 && events[1].kind == Kind::kMessage &&
                   events[1].text == WithPortHelp(text, PortName(port), {}),
               "the missing port's ending made %zu calls", events.size());
    FUZZ_CHECK(shown.what == ending::What::kPortNotOpened && shown.port == port,
               "the missing port's ending returned as %d", static_cast<int>(shown.what));
    FUZZ_CHECK(quits == 1, "%d quits", quits);
    return 0;
  }
  FUZZ_CHECK(engine.port_failed() == (failure != nullptr), "the port failed: %d, a call failed: %d",
             engine.port_failed(), failure != nullptr);
  if (failure) {
    char text[160];
    std::snprintf(text, sizeof text, kPortGoneMessage, port);
    FUZZ_CHECK(messages.size() == 1 && messages[0] == text, "the failed port's messages");
    FUZZ_CHECK(last_status == kPortGoneStatus, "the failed port with another last status");
    FUZZ_CHECK(fired == 0, "the watchdog fired on the failed port's ending");
    FUZZ_CHECK(closed && !line.open, "the failed port: the line");
    FUZZ_CHECK(shown.what == ending::What::kPortGone && shown.port == port,
               "the failed port's ending returned as %d", static_cast<int>(shown.what));
    FUZZ_CHECK(quits == 1, "%d quits on the failed port's ending", quits);
    return 0;
  }
  switch (engine.state()) {
    case DownloadState::kDone:
      FUZZ_CHECK(phase == Phase::kOptions && ReplyArrived(reads, 7),
                 "success without the options' answer");
      FUZZ_CHECK(messages.empty() && fired == 0, "a message or the watchdog on success");
      FUZZ_CHECK(last_status == kRunning, "success with a last status of another text");
      // Full after the last block, for any last byte the flash can hold.
      FUZZ_CHECK(progress.size() >= 2 && progress.back() == 0 &&
                     (last > kFlash || progress[progress.size() - 2] >= 100),
                 "the bar on success");
      FUZZ_CHECK(closed && shown.ok(), "success: the line or the ending returned");
      FUZZ_CHECK(quits == 1, "%d quits on success", quits);
      break;
    case DownloadState::kTimedOut:
      FUZZ_CHECK(fired == 1, "the time-out with the watchdog fired %d times", fired);
      FUZZ_CHECK(phase != Phase::kSyncing, "the time-out before the chip answered");
      FUZZ_CHECK(messages.size() == 1 && messages[0] == kTimedOutMessage,
                 "the time-out's messages");
      FUZZ_CHECK(last_status == kTimedOutStatus, "the time-out with another last status");
      FUZZ_CHECK(closed && shown.what == ending::What::kDownloadTimedOut,
                 "time-out: the line or the ending returned");
      if (kStrictQuit) {
        FUZZ_CHECK(quits == 1, "%d quits on the time-out ending", quits);
      } else {
        FUZZ_CHECK(quits == 2, "%d quits on the time-out ending", quits);
      }
      break;
    case DownloadState::kSync:
      FUZZ_CHECK(!announced && phase == Phase::kSyncing && syncs == kSyncTries + 1,
                 "no board after %d sync bytes", syncs);
      // The message, what to do next, and the help that says the PC lists no port.
      FUZZ_CHECK(messages.size() == 1 &&
                     messages[0] == WithPortHelp(std::string(kNoBoard) + "\n" + kNoBoardNextStep,
                                                 PortName(port), {}),
                 "the no-board messages");
      FUZZ_CHECK(last_status == kDownloadAgain, "no board with another last status");
      FUZZ_CHECK(!closed && line.open, "no board: the line was closed");
      // The ending that has the tool delete the image.
      FUZZ_CHECK(shown.what == ending::What::kNoBoard && shown.port == port,
                 "no board: the ending returned as %d", static_cast<int>(shown.what));
      FUZZ_CHECK(quits == 1, "%d quits on the no-board ending", quits);
      break;
    default:
      FUZZ_CHECK(false, "the run returned in state %d", static_cast<int>(engine.state()));
  }
  // The bar only moves forward until the end sets it back.
  for (size_t i = 1; i + 1 < progress.size(); ++i)
    FUZZ_CHECK(progress[i] >= progress[i - 1], "the bar went back");
  return 0;
}
