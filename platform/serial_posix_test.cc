// The serial port on Linux over a pseudo-terminal: the ports/COM<n> link, exclusive opens,
// the read time-outs, the purge after a write. What a pty cannot show (RTS and DTR, parity)
// is left to the real line. The port list with pty links in ports/ and a folder standing in
// for /dev with a by-id folder of its own.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/host.h"
#include "platform/internal.h"
#include "platform/serial.h"
#include "tests/support/test_util.h"

namespace fs = std::filesystem;

namespace {

// The device of port n, as the tools find it from their tool folder.
std::string Device(int n) { return SerialDevice("COM" + std::to_string(n), n, host::ToolFolder()); }

using Clock = std::chrono::steady_clock;

long Ms(Clock::duration d) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

// A pty whose slave is port n of this program's tool folder.
class PtyPort {
 public:
  explicit PtyPort(int n) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master_);
    unlockpt(master_);
    const std::string folder = host::ToolFolder() + "ports";
    fs::create_directories(folder);
    link_ = folder + "/COM" + std::to_string(n);
    fs::remove(link_);
    fs::create_symlink(ptsname(master_), link_);
    // Held open by us, as a simulator does, so the master never sees a hang-up.
    keep_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
  }
  ~PtyPort() {
    fs::remove(link_);
    HangUp();
  }
  // The adapter pulled out: the master and our own slave descriptor closed, the line hung up.
  void HangUp() {
    if (keep_ >= 0) close(keep_);
    if (master_ >= 0) close(master_);
    keep_ = master_ = -1;
  }
  int slave() const { return keep_; }
  void Send(const std::string& bytes) const {
    EXPECT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  std::string Receive() const {
    std::string got;
    char chunk[256];
    for (;;) {
      fd_set set;
      FD_ZERO(&set);
      FD_SET(master_, &set);
      timeval wait{0, 100000};
      if (select(master_ + 1, &set, nullptr, nullptr, &wait) <= 0) break;
      const ssize_t n = read(master_, chunk, sizeof chunk);
      if (n <= 0) break;
      got.append(chunk, static_cast<size_t>(n));
    }
    return got;
  }
  const std::string& link() const { return link_; }

 private:
  int master_ = -1;
  int keep_ = -1;
  std::string link_;
};

TEST(ComPort, OpensThroughTheLinkExclusively) {
  PtyPort pty(12);
  CComPort port, second;
  EXPECT_TRUE(port.Open(Device(12), EvenParity8(2400)));
  EXPECT_EQ(port.OpenEnding().what, ending::What::kOk);
  EXPECT_EQ(port.OpenEnding().detail, "");                   // every setting applied
  EXPECT_FALSE(second.Open(Device(12), EvenParity8(2400)));  // taken by the first
  EXPECT_EQ(second.OpenEnding().what, ending::What::kPortTaken);
  port.Close();
  port.Close();  // twice does no harm
  EXPECT_TRUE(second.Open(Device(12), EvenParity8(115200)));
  second.Close();
  // Another program holding the device.
  const int other = open(pty.link().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_FALSE(port.Open(Device(12), EvenParity8(2400)));
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(port.OpenEnding().what, ending::What::kPortTaken);
  close(other);
  // A link that leads nowhere, and a port without link or device: not there.
  fs::remove(pty.link());
  fs::create_symlink("/nonexistent/tty", pty.link());
  EXPECT_FALSE(port.Open(Device(12), EvenParity8(2400)));
  EXPECT_EQ(port.OpenEnding().what, ending::What::kPortMissing);
  EXPECT_FALSE(port.Open(Device(0), EvenParity8(2400)));
  EXPECT_EQ(port.OpenEnding().what, ending::What::kPortMissing);
}

// The device a port leads to: the tool folder's link by the port's name, even one that leads
// nowhere; without a link the serial device of that number; none for port 0.
TEST(SerialDevice, TheLinkElseTheSerialDevice) {
  ScratchFolder scratch;
  const std::string folder = scratch.path().string() + "/";
  fs::create_directories(folder + "ports");
  fs::create_symlink("/nonexistent/tty", folder + "ports/COM5");
  fs::create_symlink("/dev/null", folder + "ports/COM0");
  EXPECT_EQ(SerialDevice("COM5", 5, folder), folder + "ports/COM5");
  EXPECT_EQ(SerialDevice("COM0", 0, folder), folder + "ports/COM0");
  EXPECT_EQ(SerialDevice("COM3", 3, folder), "/dev/ttyS2");
  EXPECT_EQ(SerialDevice("COM1", 1, folder + "none/"), "/dev/ttyS0");
  EXPECT_EQ(SerialDevice("COM0", 0, folder + "none/"), "");
}

// A device this user may not open (a USB adapter before the user joins its group): the
// refusal names the device behind the link and its group. The tests run as root, whom no
// device refuses, so the refusal comes from a stand-in for the open.
TEST(ComPort, ARefusedOpenNamesTheDeviceAndItsGroup) {
  PtyPort pty(7);
  int (*const saved)(const char*, int) = serial_posix::g_open;
  serial_posix::g_open = [](const char*, int) {
    errno = EACCES;
    return -1;
  };
  CComPort port;
  EXPECT_FALSE(port.Open(Device(7), EvenParity8(2400)));
  serial_posix::g_open = saved;
  const ending::Ending refusal = port.OpenEnding();
  EXPECT_EQ(refusal.what, ending::What::kPortNotAllowed);
  EXPECT_EQ(refusal.path, fs::canonical(pty.link()).string());
  struct stat st;
  ASSERT_EQ(stat(refusal.path.c_str(), &st), 0);
  const group* owner = getgrgid(st.st_gid);
  EXPECT_EQ(refusal.group, owner ? owner->gr_name : std::to_string(st.st_gid));
  // A port that is missing names no device.
  CComPort missing;
  EXPECT_FALSE(missing.Open(Device(8), EvenParity8(2400)));
  EXPECT_EQ(missing.OpenEnding().what, ending::What::kPortMissing);
  EXPECT_TRUE(missing.OpenEnding().path.empty());
}

TEST(ComPort, ReadsReturnAsTheTimeOutsSay) {
  PtyPort pty(7);
  CComPort port;
  ASSERT_TRUE(port.Open(Device(7), EvenParity8(2400)));
  unsigned char buffer[64] = {};

  // Nothing arrives: 50 ms a byte plus the constant.
  for (unsigned constant : {50u, 100u}) {
    port.SetReadTimeout(constant);
    const auto start = Clock::now();
    EXPECT_TRUE(port.Read(buffer, 1));
    const long took = Ms(Clock::now() - start);
    EXPECT_GE(took, 50 + static_cast<long>(constant) - 5);
    EXPECT_LE(took, 50 + static_cast<long>(constant) + 40);
    EXPECT_EQ(buffer[0], 0);
  }

  // All that was asked for has arrived: at once.
  port.SetReadTimeout(1000);
  pty.Send("abcd");
  auto start = Clock::now();
  EXPECT_TRUE(port.Read(buffer, 4));
  EXPECT_LT(Ms(Clock::now() - start), 40);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "abcd");

  // Fewer arrive: 50 ms after the last byte, well before the total.
  std::memset(buffer, 0, sizeof buffer);
  pty.Send("xy");
  start = Clock::now();
  EXPECT_TRUE(port.Read(buffer, 40));
  const long took = Ms(Clock::now() - start);
  EXPECT_GE(took, 45);
  EXPECT_LE(took, 150);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer)), "xy");
}

// A rate the line cannot take: the download's port is not open (closed again, the refusal in
// its ending); a check that the port is there takes the device opened as enough.
TEST(ComPort, APortIsOpenOnlyWithEverySettingApplied) {
  PtyPort pty(11);
  CComPort port;
  EXPECT_FALSE(port.Open(Device(11), EvenParity8(12345)));
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(port.OpenEnding().what, ending::What::kPortNotOpened);
  EXPECT_EQ(port.OpenEnding().detail.rfind("BuildCommDCB() failed", 0), 0u)
      << port.OpenEnding().detail;
  CComPort check(CComPort::OpenRule::kDeviceOnly);
  EXPECT_TRUE(check.Open(Device(11), EvenParity8(12345)));
  EXPECT_EQ(check.OpenEnding().what, ending::What::kOk);
  EXPECT_EQ(check.OpenEnding().detail.rfind("BuildCommDCB() failed", 0), 0u);
}

// Every mode that the last program to use the device may have left set is cleared: flow
// control of any kind, parity checking of the input with its marks and dropped bytes (a byte
// arrives as the line carried it, as on Windows without an error character), the stripping and
// mapping of bytes, a cooked line; the framing is as asked. A pseudo-terminal keeps no parity
// bit, which glibc's tcsetattr reports as a refused setting when nothing else changes (the
// simulator sets its side as the tool does): the port opens all the same, everything else
// applied.
TEST(ComPort, TheWholeLineStateIsSet) {
  PtyPort pty(6);
  constexpr tcflag_t kInput = IXON | IXOFF | IXANY | INPCK | IGNPAR | PARMRK | ISTRIP | IUCLC |
                              INLCR | IGNCR | ICRNL | IGNBRK | BRKINT;
  termios left{};
  ASSERT_EQ(tcgetattr(pty.slave(), &left), 0);
  left.c_iflag |= kInput;
  left.c_cflag |= CRTSCTS | PARENB | PARODD | CSTOPB;
  left.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
  left.c_oflag |= OPOST;
  tcsetattr(pty.slave(), TCSANOW, &left);  // the pty drops PARENB, which glibc may report
  CComPort port;
  ASSERT_TRUE(port.Open(Device(6), EvenParity8(2400)));
  EXPECT_EQ(port.OpenEnding().detail, "");
  termios now{};
  ASSERT_EQ(tcgetattr(pty.slave(), &now), 0);
  EXPECT_EQ(now.c_iflag & kInput, 0u);
  EXPECT_EQ(now.c_cflag & (CRTSCTS | PARODD | CSTOPB), 0u);
  // A pty keeps no parity bit (PARENB), whatever is asked.
  EXPECT_EQ(now.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
  EXPECT_EQ(now.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(now.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(now.c_oflag & OPOST, 0u);
  EXPECT_EQ(cfgetospeed(&now), static_cast<speed_t>(B2400));

  PtyPort simulated(8);
  termios simulators{};
  ASSERT_EQ(tcgetattr(simulated.slave(), &simulators), 0);
  cfmakeraw(&simulators);
  simulators.c_cflag |= CLOCAL | CREAD | PARENB;
  cfsetspeed(&simulators, B2400);
  tcsetattr(simulated.slave(), TCSANOW, &simulators);
  CComPort second;
  ASSERT_TRUE(second.Open(Device(8), EvenParity8(2400)));
  EXPECT_EQ(second.OpenEnding().detail, "");
}

// The adapter pulled out: a pseudo-terminal whose master has closed hangs up its line. Reads
// and writes fail at once and say why; a read does not wait out its time-out.
TEST(ComPort, AHungUpLineFailsAtOnce) {
  PtyPort pty(9);
  CComPort port;
  ASSERT_TRUE(port.Open(Device(9), EvenParity8(2400)));
  port.SetReadTimeout(1000);
  pty.HangUp();
  unsigned char buffer[8] = {};
  const auto start = Clock::now();
  EXPECT_FALSE(port.Read(buffer, sizeof buffer));
  EXPECT_LT(Ms(Clock::now() - start), 100);
  EXPECT_EQ(port.FailureEnding().what, ending::What::kPortGone);
  EXPECT_EQ(port.FailureEnding().detail, "read: the line hung up");
  EXPECT_FALSE(port.Write(buffer, 1));
  EXPECT_EQ(port.FailureEnding().detail, "write: Input/output error");
}

// A write that cannot go out (the line held up: here the other end reads nothing and its
// buffer is full) fails after twice its line time plus 200 ms: 141 bytes at 115200 baud,
// 1 ms a byte, 341 ms in all, where the old time-out of a second a byte froze the window for
// minutes.
TEST(ComPort, AHeldUpWriteTimesOut) {
  PtyPort pty(10);
  const int filler = open(pty.link().c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(filler, 0);
  // Full once the pty's buffers, which it moves on in the background, take nothing for a while.
  const std::string chunk(4096, 'x');
  for (int refused = 0; refused < 5;) {
    if (write(filler, chunk.data(), chunk.size()) > 0) {
      refused = 0;
    } else {
      ++refused;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  close(filler);
  CComPort port;
  ASSERT_TRUE(port.Open(Device(10), EvenParity8(2400)));
  port.Reconfigure(EvenParity8(115200));
  const unsigned char block[141] = {};
  const auto start = Clock::now();
  EXPECT_FALSE(port.Write(block, sizeof block));
  const long took = Ms(Clock::now() - start);
  EXPECT_GE(took, 335);
  EXPECT_LE(took, 450);
  EXPECT_EQ(port.FailureEnding().what, ending::What::kPortGone);
  EXPECT_EQ(port.FailureEnding().detail, "write timed out: 0 of 141 bytes written within 341 ms");
}

TEST(ComPort, WriteDropsWhatCameBeforeAndKeepsTheAnswer) {
  PtyPort pty(3);
  CComPort port;
  ASSERT_TRUE(port.Open(Device(3), EvenParity8(2400)));
  pty.Send("stale");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const unsigned char frame[] = {0x46, 0xB9, 0x6A, 0x16};
  EXPECT_TRUE(port.Write(frame, sizeof frame));
  EXPECT_EQ(pty.Receive(), std::string("\x46\xB9\x6A\x16"));
  port.SetReadTimeout(0);
  unsigned char buffer[8] = {};
  port.Read(buffer, 5);
  EXPECT_EQ(buffer[0], 0);  // the bytes that arrived before the write are gone
  // An answer that comes at once after the write is kept.
  port.Write(frame, sizeof frame);
  pty.Send("A");
  port.SetReadTimeout(100);
  port.Read(buffer, 1);
  EXPECT_EQ(buffer[0], 'A');
  buffer[0] = 0;
  // Purge drops what has arrived since.
  pty.Send("later");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  port.Purge();
  port.Read(buffer, 5);
  EXPECT_EQ(buffer[0], 0);
  // RTS and DTR: a pty has none; the calls must not disturb the line.
  port.SetRts(true);
  port.SetDtr(false);
  port.Reconfigure(EvenParity8(115200));
  pty.Send("k");
  port.Read(buffer, 1);
  EXPECT_EQ(buffer[0], 'k');
}

// LUMO_DEV names the folder while the object lives.
struct DevRoot {
  explicit DevRoot(const fs::path& folder) { setenv("LUMO_DEV", folder.c_str(), 1); }
  ~DevRoot() { unsetenv("LUMO_DEV"); }
};

// The list as "name|description|usb" lines, sorted.
std::vector<std::string> Listed() {
  std::vector<std::string> lines;
  for (const SerialPortInfo& port : ListSerialPorts())
    lines.push_back(port.name + "|" + port.description + "|" + (port.usb ? "usb" : "-"));
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The ports/ links that lead to a device, under their COM names with their targets; then the
// USB serial devices that no link names, by their /dev path and by-id name. A link to a USB
// device makes its port a USB adapter; a link that leads nowhere, or a name no port number
// reaches, is no port.
TEST(PortList, LinksThenTheUsbDevices) {
  ScratchFolder scratch;
  const fs::path dev = scratch.path() / "dev";
  fs::create_directories(dev);
  for (const char* device : {"ttyUSB0", "ttyUSB1", "ttyACM0", "ttyCH341USB0", "ttyS0", "tty1"})
    WriteFile(dev / device, "");
  fs::create_directories(dev / "serial/by-id");
  fs::create_symlink("../../ttyUSB0", dev / "serial/by-id/usb-1a86_USB_Serial-if00-port0");
  fs::create_symlink("../../ttyCH341USB0", dev / "serial/by-id/usb-WCH_CH341-if00");
  fs::create_symlink("../../gone", dev / "serial/by-id/usb-unplugged-if00");
  DevRoot root(dev);

  PtyPort pty(5);
  const std::string ports = host::ToolFolder() + "ports/";
  const std::string usb1 = (dev / "ttyUSB1").string();
  for (const char* name : {"COM4", "COM7", "COM12345", "notes"}) fs::remove(ports + name);
  fs::create_symlink(usb1, ports + "COM4");
  fs::create_symlink("/nonexistent/tty", ports + "COM7");
  fs::create_symlink(usb1, ports + "COM12345");
  fs::create_symlink(usb1, ports + "notes");
  const std::string pts = fs::read_symlink(pty.link()).string();
  EXPECT_EQ(Listed(), (std::vector<std::string>{
                          "/dev/ttyACM0||usb",
                          "/dev/ttyCH341USB0|usb-WCH_CH341-if00|usb",
                          "/dev/ttyUSB0|usb-1a86_USB_Serial-if00-port0|usb",
                          "COM4|" + usb1 + "|usb",
                          "COM5|" + pts + "|-",
                      }));
  for (const char* name : {"COM4", "COM7", "COM12345", "notes"}) fs::remove(ports + name);
}

TEST(PortList, NoneWithoutDevicesOrLinks) {
  ScratchFolder scratch;
  DevRoot root(scratch.path() / "no-dev");
  EXPECT_TRUE(ListSerialPorts().empty());
}

}  // namespace
