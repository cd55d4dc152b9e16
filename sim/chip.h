// The STC8 serial bootloader as stc8sim plays it: the host's requests cut out of a byte
// stream, every frame and the order of the session checked, and the chip's replies planned.
// Nothing here touches the system: stc8sim.cc feeds the received bytes in, sends the
// replies out and keeps the time.
//
// This model tests the tool's side of the session: what it sends (each frame, checksum and
// payload, the order, the flash it writes) and how it keeps to the line's time, over a real
// line in the end-to-end tests and the benchmark. The tests that play the chip inside the
// test program (tests/support/stc_chip.h) test the other side, the download's reading of the
// replies, with canned answers of the lengths it reads; they share no code with this one.
#ifndef LUMO_SIM_CHIP_H_
#define LUMO_SIM_CHIP_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "stcprog/protocol.h"

namespace stc8sim {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr uint8_t kSyncByte = 0x7F;
// The host gives up after this many: one as it opens the line, one a try.
constexpr int kMaxSyncBytes = stcprog::kSyncTries + 1;
constexpr int kBlockSize = 128;
constexpr int kFlashSize = 65536;

// The sum of the bytes in [from, to) modulo 65536: the check of every frame, both ways.
uint16_t Checksum(const uint8_t* from, const uint8_t* to);

// A frame from the chip: 46 B9 68 00 (n+6) payload checksum-high checksum-low 16, the sum
// taken from the 68 to the last payload byte.
Bytes ChipFrame(const Bytes& payload);

// "46 B9 6A", for logs and messages.
std::string Hex(const uint8_t* data, size_t size);
inline std::string Hex(const Bytes& bytes) { return Hex(bytes.data(), bytes.size()); }

// One piece of what the host sent.
struct Unit {
  enum Kind { kSync, kFrame, kJunk };
  Kind kind = kJunk;
  Bytes bytes;          // the sync byte, the whole frame, or the bytes that were skipped
  std::string problem;  // what is wrong with it; empty when nothing is
};

// Cuts the host's byte stream into sync bytes and frames, however the bytes were split over
// reads. A frame is taken by its length byte when the end mark sits where that length puts
// it; otherwise by the first end mark with a matching checksum, so that a frame with a wrong
// length byte is still recognised (and reported).
class FrameReader {
 public:
  void Feed(const uint8_t* data, size_t size) { buffer_.insert(buffer_.end(), data, data + size); }
  // The next unit, if the bytes so far make one. With stalled (no byte has come for a while)
  // an unfinished frame is given up: taken at a matching end mark if it has one, else
  // reported with the bytes it had.
  bool Next(bool stalled, Unit* unit);
  bool pending() const { return !buffer_.empty(); }

 private:
  // The length of a frame at the front that ends at an end mark with a matching checksum;
  // 0 if none does within the bytes received.
  size_t ConsistentEnd() const;
  bool TakeAtConsistentEnd(Unit* unit);
  void Take(size_t count, Unit::Kind kind, std::string problem, Unit* unit);

  Bytes buffer_;
};

// The points of a session, in their order.
enum class Stage { kSync, kBaudSwitch, kBaudConfirm, kErase, kBlock, kOptions };

struct Point {
  Stage stage = Stage::kSync;
  int block = -1;  // with kBlock: the block's index from 0; -1 stands for every block
};

// "sync", "baud-switch", "baud-confirm", "erase", "block", "block:3", "options".
bool ParsePoint(const std::string& text, Point* point);

// How the chip deviates from a plain good session (the command-line options).
struct Behaviour {
  int answer_after = 1;                     // the sync byte that gets the announcement
  std::optional<Point> silent_at;           // from here on nothing is answered
  std::optional<Point> hang_up_at;          // here the line is hung up (the adapter pulled out)
  std::vector<Point> zero_at;               // a single 0x00 instead of the reply, once each
  std::vector<std::pair<Point, int>> late;  // reply delays in milliseconds
  bool garbage_before_status = false;
  bool split_replies = false;
};

// What the chip sends for one request: pieces with a pause before each (the first one's
// counted from the request, the others' from the end of the piece before).
struct Piece {
  int gap_ms = 0;
  Bytes bytes;
  std::string what;  // for the log
};
struct Reply {
  enum Tag { kPlain, kAnnouncement, kBlock, kOptions };
  Tag tag = kPlain;
  std::vector<Piece> pieces;
};

class Chip {
 public:
  struct Sinks {
    std::function<void(const std::string&)> log;
    std::function<void(const std::string&)> fault;  // a bad frame or a request out of order
  };

  Chip(Behaviour behaviour, Sinks sinks);

  // One unit from the host, arrived at the given time; the reply to send, if any. A request
  // with a fault is answered as its command asks all the same, so that the session can run
  // to its end and every fault of it is reported.
  std::optional<Reply> Take(const Unit& unit, Clock::time_point arrival);

  // The last byte of a reply with that tag is out.
  void Sent(Reply::Tag tag, Clock::time_point end);

  bool finished() const { return options_answered_; }
  // Where a request reached the point at which the line is to hang up ("block:3"); empty
  // until one has.
  const std::string& hung_up_at() const { return hung_up_at_; }
  int faults() const { return faults_; }
  int sync_bytes() const { return sync_bytes_; }
  int blocks() const { return blocks_; }
  int last_address() const { return last_address_; }
  const Bytes& flash() const { return flash_; }
  // What the chip waits for next, e.g. "the block at 0x0180 or the options".
  std::string Expected() const;

 private:
  std::optional<Reply> OnSync(Clock::time_point arrival);
  std::optional<Reply> OnFrame(const Bytes& frame);
  void CheckOrder(uint8_t command, const char* name);
  void CheckPayload(const char* name, const Bytes& payload, const Bytes& expected);
  void StoreBlock(const Bytes& payload, int address);
  // The reply for a point, as the behaviour has it: silent, a single 0x00, late, split.
  std::optional<Reply> Answer(Point point, const Bytes& frame, const char* what,
                              Reply::Tag tag = Reply::kPlain);
  void Fault(const std::string& why);
  void Log(const std::string& text) { sinks_.log(text); }

  Behaviour behaviour_;
  Sinks sinks_;
  std::vector<bool> zero_used_;
  int faults_ = 0;

  int sync_bytes_ = 0;
  bool junk_sent_ = false;
  bool announced_ = false;         // an announcement has been handed out to be sent
  bool announcement_out_ = false;  // ... and its last byte has gone
  Clock::time_point announcement_end_;
  bool baud_switched_ = false;
  int confirms_ = 0;
  bool erased_ = false;
  int blocks_ = 0;
  int last_address_ = -1;
  long next_address_ = 0;
  int options_ = 0;
  bool options_answered_ = false;
  std::string hung_up_at_;
  Bytes flash_;
};

}  // namespace stc8sim

#endif  // LUMO_SIM_CHIP_H_
