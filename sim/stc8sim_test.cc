// stc8sim run as a child process over its pty, with a download tool of the test's own on the
// other end: it opens the link as stcprog opens its port (exclusive lock, TIOCEXCL, raw
// 2400 8E1) and speaks the requests byte for byte, reading each reply as a whole frame.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stcprog/protocol.h"
#include "tests/support/test_util.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// A host request: 46 B9 6A 00 (n+6) payload, the sum of 6A .. the last payload byte, 16.
Bytes HostFrame(const Bytes& payload) {
  Bytes f = {0x46, 0xB9, 0x6A, 0x00, static_cast<uint8_t>(payload.size() + 6)};
  f.insert(f.end(), payload.begin(), payload.end());
  unsigned sum = 0;
  for (size_t i = 2; i < f.size(); ++i) sum += f[i];
  f.push_back(static_cast<uint8_t>(sum >> 8));
  f.push_back(static_cast<uint8_t>(sum));
  f.push_back(0x16);
  return f;
}

const Bytes kBaudSwitch = {0x46, 0xB9, 0x6A, 0x00, 0x0E, 0x01, 0x00, 0x40,
                           0xFF, 0xCC, 0x00, 0x00, 0x97, 0x03, 0x1B, 0x16};
const Bytes kBaudConfirm = {0x46, 0xB9, 0x6A, 0x00, 0x0B, 0x05, 0x00,
                            0x00, 0x5A, 0xA5, 0x01, 0x79, 0x16};
const Bytes kErase = {0x46, 0xB9, 0x6A, 0x00, 0x0B, 0x03, 0x00, 0x00, 0x5A, 0xA5, 0x01, 0x77, 0x16};

Bytes Options() {
  Bytes p = {0x04, 0x00, 0x00, 0x5A, 0xA5};
  p.insert(p.end(), 28, 0xFF);
  p.insert(p.end(), {0x00, 0x00, 0x01});
  p.insert(p.end(), 5, 0xFF);
  p.insert(p.end(), {0xBF, 0xBD, 0xF7, 0xFF});
  return HostFrame(p);
}

uint8_t ImageByte(int address) { return static_cast<uint8_t>(address * 7 + (address >> 7) + 1); }

Bytes Block(int address) {
  Bytes p = {static_cast<uint8_t>(address == 0 ? 0x22 : 0x02), static_cast<uint8_t>(address >> 8),
             static_cast<uint8_t>(address), 0x5A, 0xA5};
  for (int i = 0; i < 128; ++i) p.push_back(ImageByte(address + i));
  return HostFrame(p);
}

// The requests of a download of `blocks` blocks, after the sync.
std::vector<Bytes> Requests(int blocks) {
  std::vector<Bytes> r = {kBaudSwitch, kBaudConfirm, kErase};
  for (int i = 0; i < blocks; ++i) r.push_back(Block(i * 128));
  r.push_back(Options());
  return r;
}

std::string Hex(const Bytes& bytes) {
  std::string text;
  char b[4];
  for (uint8_t c : bytes) std::snprintf(b, sizeof b, "%02X ", c), text += b;
  return text;
}

// stc8sim in a scratch folder, linked at <scratch>/COM3, with a log and a flash file.
class Sim {
 public:
  struct End {
    int status = -1;
    std::string out;
    std::string err;
  };

  explicit Sim(const std::vector<std::string>& options) {
    link_ = (scratch_.path() / "COM3").string();
    std::vector<std::string> args = {STC8SIM_PATH, "--link",  link_,      "--log",
                                     LogPath(),    "--flash", FlashPath()};
    args.insert(args.end(), options.begin(), options.end());
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      dup2(err[1], 2);
      close(out[0]), close(out[1]), close(err[0]), close(err[1]);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]), close(err[1]);
    out_ = out[0], err_ = err[0];
    // "ready <link>" once it listens.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    while (stdout_.find('\n') == std::string::npos && Drain(out_, &stdout_, deadline)) {
    }
    ready_ = stdout_ == "ready " + link_ + "\n";
    stdout_.clear();
  }

  ~Sim() {
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
  }

  bool ready() const { return ready_; }
  const std::string& link() const { return link_; }
  std::string LogPath() const { return (scratch_.path() / "sim.log").string(); }
  std::string FlashPath() const { return (scratch_.path() / "flash.bin").string(); }

  // Waits for the exit (both pipes reach their end when it does).
  End Wait(int seconds = 10) {
    End end;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
    while (Drain(out_, &stdout_, deadline)) {
    }
    while (Drain(err_, &stderr_, deadline)) {
    }
    // The pipes close while the process exits, a moment before it can be reaped.
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < deadline) usleep(1000);
    if (done == pid_ && WIFEXITED(status)) end.status = WEXITSTATUS(status);
    end.out = stdout_;
    end.err = stderr_;
    return end;
  }

 private:
  // Reads what there is; false at the pipe's end or at the deadline.
  static bool Drain(int fd, std::string* to, Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[512];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    to->append(buffer, static_cast<size_t>(n));
    return true;
  }

  ScratchFolder scratch_;
  std::string link_;
  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  bool ready_ = false;
  std::string stdout_;
  std::string stderr_;
};

// The tool's end of the line.
class Port {
 public:
  explicit Port(const std::string& path) {
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    // As the tool takes the port: both must succeed with the simulator's own descriptor open.
    locked_ = fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) == 0 && ioctl(fd_, TIOCEXCL) == 0;
    SetRate(B2400);
    tcflush(fd_, TCIOFLUSH);
  }
  ~Port() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return locked_; }

  void SetRate(speed_t speed) {
    termios t{};
    tcgetattr(fd_, &t);
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD | PARENB;
    cfsetspeed(&t, speed);
    tcsetattr(fd_, TCSANOW, &t);
  }
  void Purge() { tcflush(fd_, TCIOFLUSH); }
  void Send(const Bytes& bytes) {
    ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Up to n bytes, as many as come within timeout_ms.
  Bytes Read(size_t n, int timeout_ms) {
    Bytes got;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (got.size() < n) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      pollfd p{fd_, POLLIN, 0};
      if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
      uint8_t buffer[256];
      const ssize_t r = read(fd_, buffer, std::min(sizeof buffer, n - got.size()));
      if (r > 0) got.insert(got.end(), buffer, buffer + r);
    }
    return got;
  }

  // One whole chip frame, by its length byte; its form and checksum checked.
  Bytes ReadFrame(int timeout_ms = 1500) {
    Bytes f = Read(5, timeout_ms);
    if (f.size() < 5) {
      ADD_FAILURE() << "no reply frame, got " << Hex(f);
      return f;
    }
    const Bytes rest = Read(f[4] + 2u - 5u, timeout_ms);
    f.insert(f.end(), rest.begin(), rest.end());
    EXPECT_TRUE(IsChipFrame(f)) << Hex(f);
    return f;
  }

  static bool IsChipFrame(const Bytes& f) {
    if (f.size() < 9 || f[0] != 0x46 || f[1] != 0xB9 || f[2] != 0x68 || f[3] != 0x00 ||
        f[4] + 2u != f.size() || f.back() != 0x16)
      return false;
    unsigned sum = 0;
    for (size_t i = 2; i + 3 < f.size(); ++i) sum += f[i];
    return f[f.size() - 3] == ((sum >> 8) & 0xFF) && f[f.size() - 2] == (sum & 0xFF);
  }

  // Sync bytes until the announcement starts, waiting wait_ms for it after each; the number
  // sent (0: none came), with the announcement in *announcement.
  int Sync(int wait_ms, Bytes* announcement) {
    for (int i = 1; i <= stcprog::kSyncTries + 1; ++i) {
      Send({0x7F});
      const Bytes first = Read(1, wait_ms);
      if (first.empty()) continue;
      EXPECT_EQ(first[0], 0x46) << "sync byte " << i;
      Bytes rest = Read(4, 1000);
      Bytes frame = first;
      frame.insert(frame.end(), rest.begin(), rest.end());
      if (frame.size() == 5) rest = Read(frame[4] + 2u - 5u, 1000);
      frame.insert(frame.end(), rest.begin(), rest.end());
      *announcement = frame;
      return i;
    }
    return 0;
  }

  // The line has hung up, as a pulled-out adapter's: a poll says so, a read finds nothing
  // and a write fails.
  bool HungUp() {
    pollfd p{fd_, POLLIN, 0};
    uint8_t byte = 0x7F;
    return poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) && read(fd_, &byte, 1) == 0 &&
           write(fd_, &byte, 1) < 0 && errno == EIO;
  }

 private:
  int fd_ = -1;
  bool locked_ = false;
};

// Sends the requests in turn and reads each reply, checked against what the tool reads of
// it. A reply listed in zero_first must come as a single 0x00 first, then the real reply
// without the request being sent again. The baud switch moves the line to 115200.
void Play(Port& port, const std::vector<Bytes>& requests, const std::set<size_t>& zero_first = {}) {
  for (size_t i = 0; i < requests.size(); ++i) {
    SCOPED_TRACE("request " + std::to_string(i) + ": " + Hex(requests[i]).substr(0, 30));
    const uint8_t command = requests[i][5];
    port.Send(requests[i]);
    if (zero_first.count(i)) {
      EXPECT_EQ(port.Read(1, 1000), Bytes{0x00});
    }
    const Bytes reply = port.ReadFrame();
    ASSERT_GE(reply.size(), 9u);
    EXPECT_EQ(reply[5], command);
    if (command == 0x05) {
      EXPECT_EQ(reply.size(), 16u);  // read 9 + 7; byte 5 decides
    } else if (command == 0x03) {
      EXPECT_EQ(reply.size(), 17u);  // read 1 + 16
    }
    port.Purge();
    if (command == 0x01) port.SetRate(B115200);
  }
}

TEST(Stc8Sim, DownloadsThreeBlocksIntoTheFlashFile) {
  Sim sim({});
  ASSERT_TRUE(sim.ready());
  {
    // An open and close before the download must not end the session: the simulator holds
    // the slave itself, so its master sees no hang-up.
    const int probe = open(sim.link().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(probe, 0);
    close(probe);
  }
  {
    Port port(sim.link());
    ASSERT_TRUE(port.ok());
    Bytes announcement;
    EXPECT_EQ(port.Sync(100, &announcement), 1);
    EXPECT_GE(announcement.size(), 41u);  // read 1 + 40
    EXPECT_TRUE(Port::IsChipFrame(announcement)) << Hex(announcement);
    port.Purge();

    ASSERT_EQ(HostFrame({0x01, 0x00, 0x40, 0xFF, 0xCC, 0x00, 0x00, 0x97}), kBaudSwitch);
    const Bytes options = Options();
    ASSERT_EQ(options.size(), 53u);
    ASSERT_EQ(Bytes(options.end() - 3, options.end() - 1), (Bytes{0x25, 0xF2}));
    Play(port, Requests(3));
    EXPECT_TRUE(port.Read(1, 100).empty()) << "nothing after the options reply";
  }
  const Sim::End end = sim.Wait();
  EXPECT_EQ(end.status, 0) << end.err;
  EXPECT_EQ(end.out, "done blocks=3 last=0x0100 sync=1\n");
  EXPECT_EQ(end.err, "");

  const std::string flash = ReadFile(sim.FlashPath());
  ASSERT_EQ(flash.size(), 65536u);
  for (int a = 0; a < 65536; ++a) {
    const uint8_t want = a < 3 * 128 ? ImageByte(a) : 0xFF;
    ASSERT_EQ(static_cast<uint8_t>(flash[a]), want) << "address " << a;
  }
}

// A fault in one request: the simulator reports it, still answers, and ends with status 3.
TEST(Stc8Sim, BadFramesAreReportedAndTheSessionPlayedToItsEnd) {
  struct Case {
    const char* label;
    size_t request;  // which of Requests(3)
    Bytes frame;
    const char* why;  // a word of the report
  } cases[] = {
      {"erase with a wrong checksum",
       2,
       {0x46, 0xB9, 0x6A, 0x00, 0x0B, 0x03, 0x00, 0x00, 0x5A, 0xA5, 0x01, 0x78, 0x16},
       "checksum"},
      {"third block at 0x0180 instead of 0x0100", 5, Block(0x0180), "expected 0x0100"},
      // Length byte one too many, checksum taken over it: the frame is found at its end mark.
      {"baud confirm with length byte 0C",
       1,
       {0x46, 0xB9, 0x6A, 0x00, 0x0C, 0x05, 0x00, 0x00, 0x5A, 0xA5, 0x01, 0x7A, 0x16},
       "length"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Sim sim({});
    ASSERT_TRUE(sim.ready());
    {
      Port port(sim.link());
      Bytes announcement;
      ASSERT_EQ(port.Sync(100, &announcement), 1);
      port.Purge();
      std::vector<Bytes> requests = Requests(3);
      requests[c.request] = c.frame;
      Play(port, requests);
    }
    const Sim::End end = sim.Wait();
    EXPECT_EQ(end.status, 3);
    EXPECT_EQ(end.out, "");
    EXPECT_EQ(end.err.rfind("bad frame: ", 0), 0u) << end.err;
    EXPECT_NE(end.err.find(c.why), std::string::npos) << end.err;
    EXPECT_EQ(end.err.find('\n'), end.err.size() - 1) << "one fault, one line: " << end.err;
  }
}

TEST(Stc8Sim, AnswersAfterTheNthSyncByte) {
  Sim sim({"--answer-after", "5"});
  ASSERT_TRUE(sim.ready());
  {
    Port port(sim.link());
    Bytes announcement;
    // A reply to any earlier sync byte would arrive within the wait and stop the count.
    EXPECT_EQ(port.Sync(60, &announcement), 5);
    port.Purge();
    Play(port, Requests(1));
  }
  const Sim::End end = sim.Wait();
  EXPECT_EQ(end.status, 0) << end.err;
  EXPECT_EQ(end.out, "done blocks=1 last=0x0000 sync=5\n");
}

TEST(Stc8Sim, SilentFromTheEraseOn) {
  Sim sim({"--silent-at", "erase", "--timeout-s", "1"});
  ASSERT_TRUE(sim.ready());
  {
    Port port(sim.link());
    Bytes announcement;
    ASSERT_EQ(port.Sync(100, &announcement), 1);
    port.Purge();
    Play(port, {kBaudSwitch, kBaudConfirm});
    port.Send(kErase);
    EXPECT_TRUE(port.Read(1, 500).empty());
    port.Send(Block(0));  // in order, and still unanswered
    EXPECT_TRUE(port.Read(1, 300).empty());
  }
  const Sim::End end = sim.Wait();
  EXPECT_EQ(end.status, 2) << end.err;
  EXPECT_EQ(end.out, "");
  EXPECT_EQ(end.err.find("bad frame"), std::string::npos) << end.err;
  EXPECT_NE(end.err.find("timeout"), std::string::npos) << end.err;
}

// --hang-up-at pulls the adapter out when the request of that point arrives: the line hangs up
// on the tool's end, the link that named the port is gone, and the simulator says where and
// ends with status 4.
TEST(Stc8Sim, HangsUpTheLineAtABlock) {
  Sim sim({"--hang-up-at", "block:1"});
  ASSERT_TRUE(sim.ready());
  Port port(sim.link());
  Bytes announcement;
  ASSERT_EQ(port.Sync(100, &announcement), 1);
  port.Purge();
  Play(port, {kBaudSwitch, kBaudConfirm, kErase, Block(0)});
  EXPECT_FALSE(port.HungUp());
  port.Send(Block(128));
  const Sim::End end = sim.Wait();
  EXPECT_EQ(end.status, 4) << end.err;
  EXPECT_EQ(end.out, "hung up at block:1\n");
  EXPECT_TRUE(port.HungUp());
  EXPECT_FALSE(fs::is_symlink(sim.link()));
}

TEST(Stc8Sim, ZeroOnceAtABlockThenTheReplyOnTheNextRead) {
  Sim sim({"--zero-at", "block:1"});
  ASSERT_TRUE(sim.ready());
  {
    Port port(sim.link());
    Bytes announcement;
    ASSERT_EQ(port.Sync(100, &announcement), 1);
    port.Purge();
    // Requests: 0 baud switch, 1 confirm, 2 erase, 3..5 blocks 0..2, 6 options.
    Play(port, Requests(3), {4});
  }
  const Sim::End end = sim.Wait();
  EXPECT_EQ(end.status, 0) << end.err;
  EXPECT_EQ(end.out, "done blocks=3 last=0x0100 sync=1\n");
}

// With --line-time the announcement takes its 48 bytes' time at the rate the tool has set:
// twice as long at 1200 baud as at 2400. A sync byte after a whole announcement gets a new one.
TEST(Stc8Sim, LineTimeFollowsTheToolsRate) {
  Sim sim({"--line-time"});
  ASSERT_TRUE(sim.ready());
  Port port(sim.link());
  auto announcement_time = [&port]() {
    port.Send({0x7F});
    const Bytes first = port.Read(1, 1000);
    const Clock::time_point start = Clock::now();
    const Bytes rest = port.Read(47, 2000);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_EQ(first.size() + rest.size(), 48u);
    return seconds;
  };
  const double at2400 = announcement_time();
  port.SetRate(B1200);
  const double at1200 = announcement_time();
  ASSERT_GT(at2400, 0.0);
  EXPECT_GT(at1200 / at2400, 1.6);
  EXPECT_LT(at1200 / at2400, 2.5);
  port.Purge();
  Play(port, Requests(1));
  const Sim::End end = sim.Wait();
  EXPECT_EQ(end.status, 0) << end.err;
  EXPECT_EQ(end.out, "done blocks=1 last=0x0000 sync=2\n");
}

}  // namespace
