#include "sim/chip.h"

#include <algorithm>
#include <cstdio>

namespace stc8sim {
namespace {

// Requests, host to chip: 46 B9 6A 00 (n+6) payload(n) checksum(2) 16. The length byte
// counts from the 6A to the end mark; a frame has n+8 bytes.
constexpr uint8_t kStart = 0x46;
constexpr uint8_t kMark = 0xB9;
constexpr uint8_t kFromHost = 0x6A;
constexpr uint8_t kFromChip = 0x68;
constexpr uint8_t kEnd = 0x16;
constexpr size_t kHeader = 5;         // 46 B9 6A 00 length
constexpr size_t kShortestFrame = 9;  // one payload byte, the command

constexpr uint8_t kBaudSwitch = 0x01;
constexpr uint8_t kNextBlock = 0x02;
constexpr uint8_t kErase = 0x03;
constexpr uint8_t kOptions = 0x04;
constexpr uint8_t kBaudConfirm = 0x05;
constexpr uint8_t kFirstBlock = 0x22;

const Bytes kBaudSwitchPayload = {0x01, 0x00, 0x40, 0xFF, 0xCC, 0x00, 0x00, 0x97};
const Bytes kBaudConfirmPayload = {kBaudConfirm, 0x00, 0x00, 0x5A, 0xA5};
const Bytes kErasePayload = {kErase, 0x00, 0x00, 0x5A, 0xA5};

Bytes OptionsPayload() {
  Bytes p = {kOptions, 0x00, 0x00, 0x5A, 0xA5};
  p.insert(p.end(), 28, 0xFF);  // 5..32
  p.insert(p.end(), {0x00, 0x00, 0x01});
  p.insert(p.end(), 5, 0xFF);  // 36..40
  p.insert(p.end(), {0xBF, 0xBD, 0xF7, 0xFF});
  return p;
}

// The chip's replies. Each is a frame 46 B9 68 00 (n+6) payload checksum 16, sized to what
// the host reads of it:
//   announcement (after the sync), 48 bytes; payload 40 bytes:
//     50                    status
//     53 49 4D 38           "SIM8", the model tag of this simulated chip
//     F7 A0                 chip id
//     07 03 12              bootloader version 7.3.12
//     40                    flash size in KiB
//     hh ll                 the sync bytes counted so far
//     FF x 27               reserved
//   The host reads 1 + 40 bytes and drops the rest.
//   baud switch:  46 B9 68 00 07 01 00 70 16 (9 bytes): the command echoed; the host only
//     waits for its first byte.
//   baud confirm: 46 B9 68 00 0E 05 00 00 5A A5 01 C2 00 02 3D 16 (16 bytes): the request
//     echoed and the new rate 115200 = 01 C2 00; byte 5 is 05.
//   erase:        46 B9 68 00 0F 03 00 00 5A A5 40 00 00 00 01 B9 16 (17 bytes): the request
//     echoed and the KiB erased, 40.
//   block:        46 B9 68 00 07 22 00 91 16 after the first block, 46 B9 68 00 07 02 00 71 16
//                 after the others (9 bytes): the request's command.
//   options:      46 B9 68 00 07 04 00 73 16 (9 bytes).
// The host reads 8 bytes of a block or options reply and then purges; the ninth, the end
// mark, is gone with the purge when it has arrived by then. With the line's time it comes
// a byte time after the eighth and may miss the purge, to be read as the first byte of the
// next reply; the same goes for the baud-switch reply, of which the host reads one byte.
Bytes Announcement(int sync_bytes) {
  Bytes p = {0x50, 'S', 'I', 'M', '8', 0xF7, 0xA0, 0x07, 0x03, 0x12, kFlashSize / 1024};
  p.push_back(static_cast<uint8_t>(sync_bytes >> 8));
  p.push_back(static_cast<uint8_t>(sync_bytes));
  p.insert(p.end(), 27, 0xFF);
  return ChipFrame(p);
}

// The real reply follows a 0x00 after a pause, so that it reaches the host as an arrival of
// its own and not in one burst with the 0x00.
constexpr int kAfterZeroMs = 20;
constexpr int kSplitGapMs = 5;

const char* StageName(Stage stage) {
  switch (stage) {
    case Stage::kSync:
      return "sync";
    case Stage::kBaudSwitch:
      return "baud-switch";
    case Stage::kBaudConfirm:
      return "baud-confirm";
    case Stage::kErase:
      return "erase";
    case Stage::kBlock:
      return "block";
    case Stage::kOptions:
      return "options";
  }
  return "?";
}

std::string Address(long address) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04lX", address);
  return text;
}

// Whether a point lies at or after another one in the session.
bool AtOrAfter(Point point, Point from) {
  if (point.stage != from.stage) return point.stage > from.stage;
  return point.stage != Stage::kBlock || point.block >= std::max(from.block, 0);
}

bool Matches(Point point, Point pattern) {
  return point.stage == pattern.stage && (pattern.block < 0 || point.block == pattern.block);
}

}  // namespace

uint16_t Checksum(const uint8_t* from, const uint8_t* to) {
  unsigned sum = 0;
  for (const uint8_t* p = from; p != to; ++p) sum += *p;
  return static_cast<uint16_t>(sum);
}

Bytes ChipFrame(const Bytes& payload) {
  Bytes f;
  f.reserve(payload.size() + 8);
  for (uint8_t b : {kStart, kMark, kFromChip, uint8_t{0x00}}) f.push_back(b);
  f.push_back(static_cast<uint8_t>(payload.size() + 6));
  for (uint8_t b : payload) f.push_back(b);
  const uint16_t sum = Checksum(f.data() + 2, f.data() + f.size());
  f.push_back(static_cast<uint8_t>(sum >> 8));
  f.push_back(static_cast<uint8_t>(sum));
  f.push_back(kEnd);
  return f;
}

std::string Hex(const uint8_t* data, size_t size) {
  std::string text;
  char byte[4];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(byte, sizeof byte, i ? " %02X" : "%02X", data[i]);
    text += byte;
  }
  return text;
}

bool ParsePoint(const std::string& text, Point* point) {
  const std::string name = text.substr(0, text.find(':'));
  const Stage stages[] = {Stage::kSync,  Stage::kBaudSwitch, Stage::kBaudConfirm,
                          Stage::kErase, Stage::kBlock,      Stage::kOptions};
  for (Stage s : stages) {
    if (name != StageName(s)) continue;
    point->stage = s;
    point->block = -1;
    if (name.size() == text.size()) return true;
    const std::string number = text.substr(name.size() + 1);
    if (s != Stage::kBlock || number.empty() || number.size() > 4 ||
        number.find_first_not_of("0123456789") != std::string::npos)
      return false;
    point->block = std::stoi(number);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------
// The stream

size_t FrameReader::ConsistentEnd() const {
  for (size_t last = kShortestFrame - 1; last < buffer_.size(); ++last) {
    if (buffer_[last] != kEnd) continue;
    const uint16_t sum = Checksum(buffer_.data() + 2, buffer_.data() + last - 2);
    if (buffer_[last - 2] == (sum >> 8) && buffer_[last - 1] == (sum & 0xFF)) return last + 1;
  }
  return 0;
}

void FrameReader::Take(size_t count, Unit::Kind kind, std::string problem, Unit* unit) {
  unit->kind = kind;
  unit->bytes.assign(buffer_.begin(), buffer_.begin() + count);
  unit->problem = std::move(problem);
  buffer_.erase(buffer_.begin(), buffer_.begin() + count);
}

bool FrameReader::Next(bool stalled, Unit* unit) {
  if (buffer_.empty()) return false;
  if (buffer_[0] == kSyncByte) {
    Take(1, Unit::kSync, "", unit);
    return true;
  }
  if (buffer_[0] != kStart) {
    size_t n = 1;
    while (n < buffer_.size() && buffer_[n] != kStart && buffer_[n] != kSyncByte) ++n;
    const Bytes skipped(buffer_.begin(), buffer_.begin() + n);
    Take(n, Unit::kJunk, std::to_string(n) + " byte(s) outside any frame: " + Hex(skipped), unit);
    return true;
  }

  if (buffer_.size() < kHeader) {
    if (!stalled) return false;
    Take(buffer_.size(), Unit::kJunk, "frame cut short: " + Hex(buffer_), unit);
    return true;
  }
  if (buffer_[1] != kMark || buffer_[2] != kFromHost || buffer_[3] != 0x00 ||
      buffer_[4] < kShortestFrame - 2) {
    // Not a frame after all: skip to the next byte that could start one.
    size_t n = 1;
    while (n < buffer_.size() && buffer_[n] != kStart) ++n;
    Take(n, Unit::kJunk, "bad frame header " + Hex(buffer_.data(), kHeader), unit);
    return true;
  }

  const size_t length = buffer_[4] + 2u;
  if (length <= buffer_.size() && buffer_[length - 1] == kEnd) {
    const uint16_t sum = Checksum(buffer_.data() + 2, buffer_.data() + length - 3);
    const unsigned got = buffer_[length - 3] << 8 | buffer_[length - 2];
    if (got == sum) {
      Take(length, Unit::kFrame, "", unit);
      return true;
    }
    // A wrong checksum may also come from a wrong length byte: prefer an end that fits.
    if (TakeAtConsistentEnd(unit)) return true;
    char text[80];
    std::snprintf(text, sizeof text, "checksum %04X, the bytes sum to %04X", got, sum);
    Take(length, Unit::kFrame, text, unit);
    return true;
  }
  // The end mark is not where the length byte puts it. Look for the real end only once the
  // length has been reached or no more bytes come, so that a frame still arriving is never
  // cut at a chance 16 in its data.
  if (length > buffer_.size() && !stalled) return false;
  if (TakeAtConsistentEnd(unit)) return true;
  if (!stalled) return false;
  Take(buffer_.size(), Unit::kJunk,
       "frame of " + std::to_string(buffer_.size()) + " byte(s) without its end mark where " +
           "its length byte " + std::to_string(buffer_[4]) +
           " puts it: " + Hex(buffer_.data(), std::min<size_t>(buffer_.size(), 16)) +
           (buffer_.size() > 16 ? " ..." : ""),
       unit);
  return true;
}

bool FrameReader::TakeAtConsistentEnd(Unit* unit) {
  const size_t end = ConsistentEnd();
  if (end == 0 || end == buffer_[4] + 2u) return false;
  Take(end, Unit::kFrame,
       "length byte " + std::to_string(buffer_[4]) + ", but the frame has " +
           std::to_string(end - 2) + " bytes from 6A to the end mark",
       unit);
  return true;
}

// ---------------------------------------------------------------------------------------
// The session

Chip::Chip(Behaviour behaviour, Sinks sinks)
    : behaviour_(std::move(behaviour)),
      sinks_(std::move(sinks)),
      zero_used_(behaviour_.zero_at.size(), false),
      flash_(kFlashSize, 0xFF) {}

void Chip::Fault(const std::string& why) {
  ++faults_;
  sinks_.fault(why);
}

std::string Chip::Expected() const {
  if (!announced_) return "sync bytes";
  if (!baud_switched_) return "the baud switch";
  if (confirms_ == 0) return "the baud confirm";
  if (!erased_) return "the baud confirm or the erase";
  if (blocks_ == 0) return "the first block";
  if (options_ > 0) return "nothing more (the options again at most)";
  if (next_address_ >= kFlashSize) return "the options";
  return "the block at " + Address(next_address_) + " or the options";
}

std::optional<Reply> Chip::Take(const Unit& unit, Clock::time_point arrival) {
  switch (unit.kind) {
    case Unit::kJunk:
      Fault(unit.problem);
      return std::nullopt;
    case Unit::kSync:
      return OnSync(arrival);
    case Unit::kFrame:
      if (!unit.problem.empty()) Fault(unit.problem);
      return OnFrame(unit.bytes);
  }
  return std::nullopt;
}

std::optional<Reply> Chip::OnSync(Clock::time_point arrival) {
  if (baud_switched_) {
    Fault("sync byte after the baud switch");
    return std::nullopt;
  }
  ++sync_bytes_;
  const std::string name = "sync byte " + std::to_string(sync_bytes_);
  if (sync_bytes_ == kMaxSyncBytes + 1)
    Fault("more than " + std::to_string(kMaxSyncBytes) + " sync bytes");
  if (!announced_) {
    if (sync_bytes_ < behaviour_.answer_after) {
      Log(name);
      return std::nullopt;
    }
    Log(name + ": announcing");
    return Answer({Stage::kSync}, Announcement(sync_bytes_), "announcement", Reply::kAnnouncement);
  }
  // A sync byte the host sent before it saw the announcement needs nothing; one that comes
  // after the announcement was out means the host lost it: announce again.
  if (!announcement_out_ || arrival < announcement_end_) {
    Log(name + ": sent before the announcement reached the host, ignored");
    return std::nullopt;
  }
  Log(name + ": after the announcement, announcing again");
  announcement_out_ = false;
  return Answer({Stage::kSync}, Announcement(sync_bytes_), "announcement", Reply::kAnnouncement);
}

void Chip::CheckOrder(uint8_t command, const char* name) {
  bool expected = false;
  if (!announced_) {
    expected = false;
  } else if (!baud_switched_) {
    expected = command == kBaudSwitch;
  } else if (confirms_ == 0) {
    expected = command == kBaudConfirm;
  } else if (!erased_) {
    expected = command == kBaudConfirm || command == kErase;
  } else if (blocks_ == 0) {
    expected = command == kFirstBlock;
  } else if (options_ == 0) {
    expected = (command == kNextBlock && next_address_ < kFlashSize) || command == kOptions;
  } else {
    expected = command == kOptions;
  }
  if (!expected) Fault(std::string(name) + " out of order: expected " + Expected());
}

void Chip::CheckPayload(const char* name, const Bytes& payload, const Bytes& expected) {
  if (payload == expected) return;
  std::string why = std::string(name) + " payload " + Hex(payload) + ", expected " + Hex(expected);
  if (payload.size() == expected.size()) {
    const size_t i =
        std::mismatch(payload.begin(), payload.end(), expected.begin()).first - payload.begin();
    char at[64];
    std::snprintf(at, sizeof at, " (byte %zu is %02X, not %02X)", i, payload[i], expected[i]);
    why = std::string(name) + " payload differs" + at;
  }
  Fault(why);
}

void Chip::StoreBlock(const Bytes& payload, int address) {
  const char* name = payload[0] == kFirstBlock ? "first block" : "block";
  if (payload.size() != 5 + kBlockSize)
    Fault(std::string(name) + " at " + Address(address) + " with " +
          std::to_string(payload.size() < 5 ? 0 : payload.size() - 5) + " data bytes, not 128");
  if (payload.size() < 5 || payload[3] != 0x5A || payload[4] != 0xA5)
    Fault(std::string(name) + " at " + Address(address) + " without 5A A5 after the address");
  for (size_t i = 5; i < payload.size() && address + (i - 5) < kFlashSize; ++i)
    flash_[address + (i - 5)] = payload[i];
}

std::optional<Reply> Chip::OnFrame(const Bytes& frame) {
  const Bytes payload(frame.begin() + kHeader, frame.end() - 3);
  const uint8_t command = payload[0];
  switch (command) {
    case kBaudSwitch: {
      Log("request baud switch: " + Hex(payload));
      CheckOrder(command, "baud switch");
      CheckPayload("baud switch", payload, kBaudSwitchPayload);
      baud_switched_ = true;
      Log("now expecting " + Expected());
      return Answer({Stage::kBaudSwitch}, ChipFrame({kBaudSwitch}), "baud-switch reply");
    }
    case kBaudConfirm: {
      Log("request baud confirm " + std::to_string(confirms_ + 1));
      CheckOrder(command, "baud confirm");
      CheckPayload("baud confirm", payload, kBaudConfirmPayload);
      ++confirms_;
      Log("now expecting " + Expected());
      return Answer({Stage::kBaudConfirm},
                    ChipFrame({kBaudConfirm, 0x00, 0x00, 0x5A, 0xA5, 0x01, 0xC2, 0x00}),
                    "baud-confirm reply");
    }
    case kErase: {
      Log("request erase");
      CheckOrder(command, "erase");
      CheckPayload("erase", payload, kErasePayload);
      erased_ = true;
      std::fill(flash_.begin(), flash_.end(), 0xFF);
      Log("now expecting " + Expected());
      return Answer({Stage::kErase},
                    ChipFrame({kErase, 0x00, 0x00, 0x5A, 0xA5, kFlashSize / 1024, 0, 0, 0}),
                    "erase reply");
    }
    case kFirstBlock:
    case kNextBlock: {
      const int address = payload.size() >= 3 ? payload[1] << 8 | payload[2] : 0;
      const int index = blocks_;
      const bool first = command == kFirstBlock;
      Log(std::string("request ") + (first ? "first block" : "block") + " " +
          std::to_string(index) + " at " + Address(address));
      CheckOrder(command, first ? "first block" : "block");
      if (first && address != 0) {
        Fault("first block at " + Address(address) + ", expected 0x0000");
      } else if (!first && blocks_ > 0 && next_address_ < kFlashSize && address != next_address_) {
        Fault("block at " + Address(address) + ", expected " + Address(next_address_));
      }
      StoreBlock(payload, address);
      ++blocks_;
      last_address_ = address;
      next_address_ = address + kBlockSize;  // go on from where the host is
      Log("now expecting " + Expected());
      return Answer({Stage::kBlock, index}, ChipFrame({command}),
                    first ? "first-block reply" : "block reply", Reply::kBlock);
    }
    case kOptions: {
      Log("request options " + std::to_string(options_ + 1));
      CheckOrder(command, "options");
      CheckPayload("options", payload, OptionsPayload());
      ++options_;
      Log("now expecting " + Expected());
      return Answer({Stage::kOptions}, ChipFrame({kOptions}), "options reply", Reply::kOptions);
    }
    default: {
      char text[64];
      std::snprintf(text, sizeof text, "unknown command %02X", command);
      Fault(text);
      return std::nullopt;
    }
  }
}

std::optional<Reply> Chip::Answer(Point point, const Bytes& frame, const char* what,
                                  Reply::Tag tag) {
  std::string where = StageName(point.stage);
  if (point.stage == Stage::kBlock) where += ":" + std::to_string(point.block);
  if (behaviour_.hang_up_at && AtOrAfter(point, *behaviour_.hang_up_at)) {
    hung_up_at_ = where;
    Log("hanging up at " + where + ": no " + what);
    return std::nullopt;
  }
  if (behaviour_.silent_at && AtOrAfter(point, *behaviour_.silent_at)) {
    Log("silent at " + where + ": no " + what);
    return std::nullopt;
  }
  int late = 0;
  for (const auto& [pattern, ms] : behaviour_.late)
    if (Matches(point, pattern)) late += ms;

  Reply reply;
  reply.tag = tag;
  int gap = late;
  for (size_t i = 0; i < behaviour_.zero_at.size(); ++i) {
    if (zero_used_[i] || !Matches(point, behaviour_.zero_at[i])) continue;
    zero_used_[i] = true;
    reply.pieces.push_back({late, {0x00}, std::string("0x00 instead of the ") + what});
    // The host asks again after a 0x00 to the sync and to the baud confirm; at the other
    // points it goes on reading, and the real reply follows.
    if (point.stage == Stage::kSync || point.stage == Stage::kBaudConfirm) {
      reply.tag = Reply::kPlain;
      return reply;
    }
    gap = kAfterZeroMs;
    break;
  }
  if (tag == Reply::kAnnouncement) {
    announced_ = true;
    if (behaviour_.garbage_before_status && !junk_sent_) {
      junk_sent_ = true;
      reply.pieces.push_back({gap, {0x00, 0x13}, "junk before the announcement"});
      gap = 0;
    }
  }
  if (behaviour_.split_replies && frame.size() > 1) {
    const auto half = frame.begin() + frame.size() / 2;
    reply.pieces.push_back({gap, Bytes(frame.begin(), half), std::string(what) + ", first part"});
    reply.pieces.push_back(
        {kSplitGapMs, Bytes(half, frame.end()), std::string(what) + ", second part"});
  } else {
    reply.pieces.push_back({gap, frame, what});
  }
  return reply;
}

void Chip::Sent(Reply::Tag tag, Clock::time_point end) {
  if (tag == Reply::kAnnouncement) {
    announcement_out_ = true;
    announcement_end_ = end;
  } else if (tag == Reply::kOptions) {
    options_answered_ = true;
  }
}

}  // namespace stc8sim
