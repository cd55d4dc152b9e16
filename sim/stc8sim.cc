// stc8sim: an STC8 board's serial bootloader on a pseudo-terminal, so that stcprog can be
// run and checked without a board. It makes a pty, links the given path to the slave (the
// tool's ports/COM<n>, or a Wine prefix's dosdevices/com<n>), plays the chip on the master
// side for one download session and exits:
//   0  the session ran to its end; "done blocks=N last=0xADDR sync=K" on stdout
//   1  bad command line, or the pty or the link could not be made
//   2  no byte came for the timeout's seconds before the session's end
//   3  a bad frame or a request out of order was seen ("bad frame: <why>" on stderr)
//   4  the line was hung up as --hang-up-at asked ("hung up at <state>" on stdout)
//
// The simulator keeps a descriptor of its own to the slave open all along: without it the
// master reads EIO (and polls POLLHUP) whenever the tool's descriptor is closed, before its
// first open and between opens. It takes neither a lock nor TIOCEXCL on it, since the tool
// takes both after opening.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/termios_rates.h"
#include "sim/chip.h"

namespace {

using stc8sim::Bytes;
using stc8sim::Clock;
using Ms = std::chrono::milliseconds;

// The exit status of a session whose line was hung up on purpose.
constexpr int kHungUp = 4;

// A frame that stops arriving for this long is given up.
constexpr Ms kStall{250};
// After the options reply, the session is over once the line stays quiet this long (the
// host may still send the options again).
constexpr Ms kLinger{300};
// With the line's time: the last part of every wait, spun, and how long after a block reply
// the wait for the next request is.
constexpr std::chrono::microseconds kSpin{200};
constexpr Ms kSpinForRequest{5};

volatile sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

struct Options {
  std::string link;
  std::string flash;
  std::string log;
  int timeout_s = 60;
  bool line_time = false;
  stc8sim::Behaviour behaviour;
};

const char kUsage[] =
    "usage: stc8sim --link PATH [--flash FILE] [--log FILE] [--answer-after N]\n"
    "               [--silent-at STATE] [--zero-at STATE] [--late STATE:MS]\n"
    "               [--hang-up-at STATE]\n"
    "               [--garbage-before-status] [--split-replies] [--line-time] [--timeout-s S]\n"
    "STATE: sync, baud-switch, baud-confirm, erase, block, block:N, options\n"
    "       (block: every block, block:N: the block of index N from 0; with --silent-at,\n"
    "       that block and all after it; --late block:N:MS delays block N only;\n"
    "       --hang-up-at closes the line when the request of STATE arrives, as an\n"
    "       adapter pulled out)\n";

bool ParseCount(const std::string& text, int low, int* value) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  *value = std::stoi(text);
  return *value >= low;
}

bool ParseOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    const std::string value = has_value ? argv[i + 1] : "";
    stc8sim::Point point;
    if (arg == "--garbage-before-status") {
      o->behaviour.garbage_before_status = true;
    } else if (arg == "--split-replies") {
      o->behaviour.split_replies = true;
    } else if (arg == "--line-time") {
      o->line_time = true;
    } else if (!has_value) {
      return false;
    } else if (arg == "--link") {
      o->link = value, ++i;
    } else if (arg == "--flash") {
      o->flash = value, ++i;
    } else if (arg == "--log") {
      o->log = value, ++i;
    } else if (arg == "--answer-after") {
      if (!ParseCount(value, 1, &o->behaviour.answer_after)) return false;
      ++i;
    } else if (arg == "--timeout-s") {
      if (!ParseCount(value, 1, &o->timeout_s)) return false;
      ++i;
    } else if (arg == "--hang-up-at") {
      if (!stc8sim::ParsePoint(value, &point)) return false;
      o->behaviour.hang_up_at = point, ++i;
    } else if (arg == "--silent-at") {
      if (!stc8sim::ParsePoint(value, &point)) return false;
      o->behaviour.silent_at = point, ++i;
    } else if (arg == "--zero-at") {
      if (!stc8sim::ParsePoint(value, &point)) return false;
      o->behaviour.zero_at.push_back(point), ++i;
    } else if (arg == "--late") {
      const size_t colon = value.rfind(':');
      int ms = 0;
      if (colon == std::string::npos || !stc8sim::ParsePoint(value.substr(0, colon), &point) ||
          !ParseCount(value.substr(colon + 1), 0, &ms))
        return false;
      o->behaviour.late.push_back({point, ms}), ++i;
    } else {
      return false;
    }
  }
  return !o->link.empty();
}

// One line per event, stamped with the seconds since the start.
class Log {
 public:
  explicit Log(const std::string& path) : start_(Clock::now()) {
    if (!path.empty()) file_ = std::fopen(path.c_str(), "w");
  }
  ~Log() {
    if (file_) std::fclose(file_);
  }
  bool failed(const std::string& path) const { return !path.empty() && !file_; }
  void Line(const std::string& text) {
    if (!file_) return;
    const double s = std::chrono::duration<double>(Clock::now() - start_).count();
    std::fprintf(file_, "%8.3f %s\n", s, text.c_str());
    std::fflush(file_);
  }

 private:
  Clock::time_point start_;
  std::FILE* file_ = nullptr;
};

// The line rate the tool has set. A Linux pty master answers tcgetattr with the slave's
// settings, so the tool's cfsetspeed shows here.
int LineRate(int master) {
  termios t;
  if (tcgetattr(master, &t) != 0) return 2400;
  const int baud = termios_rates::BaudOf(cfgetospeed(&t));
  if (baud != 0) return baud;
  return 2400;
}

// A byte on the line: start bit, 8 data bits, parity, stop bit.
Clock::duration ByteTime(int rate) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(11.0 / rate));
}

// The pty, the slave descriptor kept open, and the link to the slave.
class Pty {
 public:
  ~Pty() { HangUp(); }

  // Empty on success, else what failed.
  std::string Open(const std::string& link) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) return std::string("posix_openpt: ") + std::strerror(errno);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    if (grantpt(master_) != 0 || unlockpt(master_) != 0)
      return std::string("grantpt/unlockpt: ") + std::strerror(errno);
    const char* name = ptsname(master_);
    if (!name) return std::string("ptsname: ") + std::strerror(errno);
    slave_name_ = name;
    slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) return "open " + slave_name_ + ": " + std::strerror(errno);
    // Raw from the start, so that nothing the host sends before it sets up its side (0x7F
    // is the erase character of a cooked line) is echoed or edited; the chip starts at
    // 2400 baud. The pty itself keeps 8 data bits and no parity whatever is asked.
    termios t;
    if (tcgetattr(slave_, &t) == 0) {
      cfmakeraw(&t);
      t.c_cflag |= CLOCAL | CREAD | PARENB;
      cfsetspeed(&t, B2400);
      tcsetattr(slave_, TCSANOW, &t);
    }

    struct stat st;
    if (lstat(link.c_str(), &st) == 0 && !S_ISLNK(st.st_mode))
      return link + " exists and is not a link";
    const std::string temporary = link + ".stc8sim-" + std::to_string(getpid());
    unlink(temporary.c_str());
    if (symlink(slave_name_.c_str(), temporary.c_str()) != 0)
      return "symlink " + link + ": " + std::strerror(errno);
    if (rename(temporary.c_str(), link.c_str()) != 0) {
      unlink(temporary.c_str());
      return "symlink " + link + ": " + std::strerror(errno);
    }
    link_ = link;
    return "";
  }

  int master() const { return master_; }

  // The line pulled away from the tool, as an unplugged adapter: the master and the slave
  // descriptor held here closed (the tool's reads then find the line hung up, its writes
  // fail) and the link removed, as the device node of a USB adapter goes.
  void HangUp() {
    RemoveLink();
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
    slave_ = master_ = -1;
  }
  const std::string& slave_name() const { return slave_name_; }

 private:
  // Removes the link only while it still leads to this pty's slave.
  void RemoveLink() {
    char target[256];
    const ssize_t n = link_.empty() ? -1 : readlink(link_.c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, n) == slave_name_) unlink(link_.c_str());
    link_.clear();
  }

  int master_ = -1;
  int slave_ = -1;
  std::string slave_name_;
  std::string link_;
};

// A piece of a reply waiting to go out.
struct Outgoing {
  stc8sim::Piece piece;
  size_t sent = 0;
  bool chained = false;     // its gap counts from the end of the piece before
  Clock::time_point ready;  // when it may start (set for a chained piece once the one
                            // before has gone)
  stc8sim::Reply::Tag tag = stc8sim::Reply::kPlain;  // on the last piece of a reply
  int rate = 0;  // with the line's time: the rate its first byte went at
};

// A received unit waiting for the time it takes on the line.
struct Incoming {
  stc8sim::Unit unit;
  Clock::time_point arrival;
  Clock::time_point due;
};

std::string Shown(const Bytes& bytes) {
  if (bytes.size() <= 24) return stc8sim::Hex(bytes);
  return stc8sim::Hex(bytes.data(), 16) + " ... (" + std::to_string(bytes.size()) + " bytes)";
}

class Simulator {
 public:
  Simulator(const Options& options, Log* log, int master)
      : options_(options),
        log_(log),
        master_(master),
        chip_(options.behaviour, {[log](const std::string& text) { log->Line(text); },
                                  [log](const std::string& why) {
                                    log->Line("bad frame: " + why);
                                    std::fprintf(stderr, "bad frame: %s\n", why.c_str());
                                    std::fflush(stderr);
                                  }}) {}

  const Bytes& flash() const { return chip_.flash(); }

  // Serves the session; the exit status. The stop signals are blocked except while waiting,
  // so one that comes is seen at once.
  int Run(const sigset_t* wait_mask) {
    last_activity_ = Clock::now();
    for (;;) {
      if (g_stop) {
        log_->Line("stopped by a signal");
        return 1;
      }
      Clock::time_point now = Clock::now();
      if (!Send(now)) return 1;
      Process(now);
      if (!chip_.hung_up_at().empty()) return Finish(kHungUp);

      if (chip_.finished() && out_.empty() && in_.empty() && !reader_.pending() &&
          now - last_activity_ >= kLinger) {
        log_->Line("session over");
        return Finish(0);
      }
      const auto idle = std::chrono::seconds(options_.timeout_s);
      if (out_.empty() && now - last_activity_ >= idle) {
        log_->Line("timeout: no byte for " + std::to_string(options_.timeout_s) + " s, expecting " +
                   chip_.Expected());
        std::fprintf(stderr, "timeout: no byte for %d s, expecting %s\n", options_.timeout_s,
                     chip_.Expected().c_str());
        return Finish(2);
      }

      Clock::time_point wake = last_activity_ + idle;
      if (chip_.finished()) wake = std::min(wake, last_activity_ + kLinger);
      if (reader_.pending()) wake = std::min(wake, last_byte_ + kStall);
      if (!in_.empty()) wake = std::min(wake, in_.front().due);
      if (!out_.empty()) wake = std::min(wake, NextSlot());
      auto wait = std::max(Clock::duration::zero(), wake - now);
      // With the line's time, the time of each byte and request is kept to the microsecond:
      // the sleep ends short of it and the rest is spun, since a wake-up comes a tenth of a
      // millisecond late or more, which would count as the host's own time. So is the wait
      // for the host's next request in the first milliseconds after a block reply.
      if (options_.line_time) {
        wait = wait > kSpin ? wait - kSpin : Clock::duration::zero();
        if (awaiting_request_ && now - reply_out_ < kSpinForRequest) wait = Clock::duration::zero();
      }
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
      timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
      pollfd p{master_, POLLIN, 0};
      const int r = ppoll(&p, 1, &ts, wait_mask);
      if (r < 0 && errno != EINTR) {
        log_->Line(std::string("poll: ") + std::strerror(errno));
        return 1;
      }
      if (r > 0 && !Receive()) return 1;
    }
  }

 private:
  int Finish(int status) {
    if (chip_.faults() > 0) status = 3;
    if (status == 0) {
      std::printf("done blocks=%d last=0x%04X sync=%d\n", chip_.blocks(),
                  std::max(chip_.last_address(), 0), chip_.sync_bytes());
      std::fflush(stdout);
    }
    if (status == kHungUp) {
      std::printf("hung up at %s\n", chip_.hung_up_at().c_str());
      std::fflush(stdout);
    }
    LogTurnarounds();
    log_->Line("exit " + std::to_string(status));
    return status;
  }

  // How long the host took from a block reply's last byte, as it was written here, to the
  // first bytes of its next request read here: the host's turnaround, for the benchmark.
  void LogTurnarounds() {
    if (turnarounds_.empty()) return;
    std::vector<Clock::duration> sorted = turnarounds_;
    std::sort(sorted.begin(), sorted.end());
    const auto ms = [&sorted](size_t permille) {
      return std::chrono::duration<double, std::milli>(sorted[sorted.size() * permille / 1000])
          .count();
    };
    char line[160];
    std::snprintf(line, sizeof line,
                  "turnaround after %zu block replies: median %.3f ms, 10%% %.3f ms, 90%% %.3f ms",
                  sorted.size(), ms(500), ms(100), ms(900));
    log_->Line(line);
  }

  bool Receive() {
    uint8_t buffer[512];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (n <= 0) {
      // Only when every descriptor of the slave is closed, which the one held here prevents.
      log_->Line(std::string("master read: ") + (n == 0 ? "end" : std::strerror(errno)));
      return false;
    }
    const Clock::time_point now = Clock::now();
    if (awaiting_request_) {
      turnarounds_.push_back(now - reply_out_);
      awaiting_request_ = false;
    }
    last_byte_ = last_activity_ = now;
    reader_.Feed(buffer, static_cast<size_t>(n));
    Cut(false, now);
    return true;
  }

  // Takes the whole units out of the reader; each waits for its own line time.
  void Cut(bool stalled, Clock::time_point now) {
    stc8sim::Unit unit;
    while (reader_.Next(stalled, &unit)) {
      Clock::time_point due = now;
      if (options_.line_time) {
        const Clock::time_point start = in_.empty() ? now : std::max(now, in_.back().due);
        due = start + ByteTime(LineRate(master_)) * static_cast<int>(unit.bytes.size());
      }
      in_.push_back({unit, now, due});
    }
  }

  void Process(Clock::time_point now) {
    if (reader_.pending() && now - last_byte_ >= kStall) Cut(true, now);
    while (!in_.empty() && in_.front().due <= now) {
      const Incoming next = std::move(in_.front());
      in_.pop_front();
      auto reply = chip_.Take(next.unit, next.arrival);
      if (!reply) continue;
      for (size_t i = 0; i < reply->pieces.size(); ++i) {
        Outgoing o;
        o.piece = std::move(reply->pieces[i]);
        o.chained = i > 0;
        o.ready = o.chained ? Clock::time_point::max() : now + Ms(o.piece.gap_ms);
        if (i + 1 == reply->pieces.size()) o.tag = reply->tag;
        out_.push_back(std::move(o));
      }
    }
  }

  // When the next byte goes out. With the line's time a byte is handed over once it would
  // have been received whole: a byte time after the line is free and the piece may start.
  // A piece goes at the rate its first byte found, as the chip changes its own rate only
  // after a reply (the host may change its side after reading the first byte).
  Clock::time_point NextSlot() const {
    const Outgoing& o = out_.front();
    if (!options_.line_time) return o.ready;
    const int rate = o.sent == 0 ? LineRate(master_) : o.rate;
    return std::max(o.ready, line_free_) + ByteTime(rate);
  }

  // Writes every byte whose time has come.
  bool Send(Clock::time_point now) {
    while (!out_.empty()) {
      const Clock::time_point slot = NextSlot();
      if (slot > now) break;
      Outgoing& o = out_.front();
      const Bytes& bytes = o.piece.bytes;
      Clock::time_point end = now;
      if (options_.line_time) {
        // One byte per slot, each slot following the one before rather than the wake-up, so
        // the rate holds even when wake-ups come late.
        if (o.sent == 0) o.rate = LineRate(master_);
        if (!Write(&bytes[o.sent], 1)) return false;
        line_free_ = end = slot;
        if (++o.sent < bytes.size()) continue;
      } else if (!Write(bytes.data(), bytes.size())) {
        return false;
      }
      last_activity_ = now;
      if (o.tag == stc8sim::Reply::kBlock) {
        reply_out_ = Clock::now();
        awaiting_request_ = true;
      }
      log_->Line("sent " + o.piece.what + ": " + Shown(bytes));
      chip_.Sent(o.tag, end);
      out_.pop_front();
      if (!out_.empty() && out_.front().chained)
        out_.front().ready = end + Ms(out_.front().piece.gap_ms);
    }
    return true;
  }

  bool Write(const uint8_t* data, size_t size) {
    while (size > 0) {
      const ssize_t n = write(master_, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        log_->Line(std::string("master write: ") + std::strerror(errno));
        return false;
      }
      data += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }

  const Options& options_;
  Log* log_;
  int master_;
  stc8sim::Chip chip_;
  stc8sim::FrameReader reader_;
  std::deque<Incoming> in_;
  std::deque<Outgoing> out_;
  Clock::time_point last_byte_;
  Clock::time_point last_activity_;
  Clock::time_point line_free_;
  Clock::time_point reply_out_;  // the last byte of the last block reply written
  bool awaiting_request_ = false;
  std::vector<Clock::duration> turnarounds_;
};

bool WriteFlash(const std::string& path, const Bytes& flash) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(flash.data(), 1, flash.size(), f) == flash.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  Log log(options.log);
  if (log.failed(options.log)) {
    std::fprintf(stderr, "stc8sim: cannot write %s\n", options.log.c_str());
    return 1;
  }

  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigset_t stop_signals, wait_mask;
  sigemptyset(&stop_signals);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) {
    sigaction(s, &action, nullptr);
    sigaddset(&stop_signals, s);
  }
  sigprocmask(SIG_BLOCK, &stop_signals, &wait_mask);
  signal(SIGPIPE, SIG_IGN);  // a reader of stdout that has gone must not end the session

  int status;
  {
    Pty pty;
    const std::string failed = pty.Open(options.link);
    if (!failed.empty()) {
      std::fprintf(stderr, "stc8sim: %s\n", failed.c_str());
      return 1;
    }
    log.Line("listening on " + pty.slave_name() + " through " + options.link);
    std::printf("ready %s\n", options.link.c_str());
    std::fflush(stdout);

    Simulator simulator(options, &log, pty.master());
    status = simulator.Run(&wait_mask);
    if (status == kHungUp) {
      pty.HangUp();
      log.Line("hung up");
    }
    if (!options.flash.empty() && !WriteFlash(options.flash, simulator.flash())) {
      std::fprintf(stderr, "stc8sim: cannot write %s\n", options.flash.c_str());
      if (status == 0) status = 1;
    }
  }
  return status;
}
