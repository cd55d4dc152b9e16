// Linux side of the serial port: termios on the device that ports/COM<n> in the tool folder
// points to, else /dev/ttyS<n-1>. The device is opened exclusively (an advisory lock and
// TIOCEXCL), so that a port another program holds fails to open, as on Windows. Reads follow
// the Windows time-outs (serial.h's kRead*). The PC's serial ports,
// for the port help, are the tool folder's ports/ links and the USB serial devices of /dev.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "platform/host.h"
#include "platform/run_log.h"
#include "platform/serial.h"
#include "platform/termios_rates.h"

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

constexpr Ms kInterval(kReadIntervalMs);  // between two bytes of one read
constexpr Ms kPerByte(kReadPerByteMs);    // read total multiplier

// The line settings into termios, every mode that the last program to use the device may have
// left set as the download needs it (as the Windows side sets the whole line state): raw
// bytes, no flow control of any kind (IXON, IXOFF, IXANY, CRTSCTS), the modem lines ignored
// (CLOCAL, as without DSR sensitivity), no parity checking of the input (INPCK off: a byte
// with a parity error arrives as the line carried it, as on Windows without an error
// character, rather than as a NUL) and no error marks or dropped bytes (PARMRK, IGNPAR), no
// stripping or mapping of any byte (ISTRIP, IUCLC, the CR/NL maps). False when the rate is
// not one the line can take.
bool Apply(termios* settings, const LineSettings& line) {
  cfmakeraw(settings);
  settings->c_cflag |= CLOCAL | CREAD;
  settings->c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  const int bits = line.data_bits;
  settings->c_cflag |= bits == 7 ? CS7 : bits == 6 ? CS6 : bits == 5 ? CS5 : CS8;
  if (line.parity == 'E' || line.parity == 'e') settings->c_cflag |= PARENB;
  if (line.parity == 'O' || line.parity == 'o') settings->c_cflag |= PARENB | PARODD;
  if (line.stop_bits == 2) settings->c_cflag |= CSTOPB;
  settings->c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | IGNPAR | PARMRK | ISTRIP | IUCLC | INLCR |
                         IGNCR | ICRNL | IGNBRK | BRKINT);
  const speed_t speed = termios_rates::SpeedOf(line.baud);
  return speed != B0 && cfsetspeed(settings, speed) == 0;
}

// The settings asked of the device applied: tcsetattr, and on a pseudo-terminal (the tests'
// and the simulator's line) what that reports accepted when the device holds everything asked
// but the framing bits it cannot keep. A pseudo-terminal's line has no parity and always 8 data
// bits; glibc's tcsetattr reads the settings back and reports that as EINVAL, although all the
// rest was applied.
bool SetLine(int fd, const termios& asked) {
  if (tcsetattr(fd, TCSANOW, &asked) == 0) return true;
  const int error = errno;
  struct stat st;
  termios now{};
  const bool pty = fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) >= 136 &&
                   major(st.st_rdev) <= 143;
  constexpr tcflag_t kFraming = PARENB | PARODD | CSIZE;
  const bool held = error == EINVAL && pty && tcgetattr(fd, &now) == 0 &&
                    now.c_iflag == asked.c_iflag && now.c_oflag == asked.c_oflag &&
                    now.c_lflag == asked.c_lflag &&
                    (now.c_cflag & ~kFraming) == (asked.c_cflag & ~kFraming) &&
                    cfgetospeed(&now) == cfgetospeed(&asked) &&
                    now.c_cc[VMIN] == asked.c_cc[VMIN] && now.c_cc[VTIME] == asked.c_cc[VTIME];
  errno = error;
  return held;
}

int Left(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<Ms>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

std::string SerialDevice(const std::string& name, int number, const std::string& tool_folder) {
  // The link decides even when it leads nowhere: that port is then missing.
  const std::string link = tool_folder + "ports/" + name;
  struct stat st;
  if (lstat(link.c_str(), &st) == 0) return link;
  if (number < 1) return std::string();
  return "/dev/ttyS" + std::to_string(number - 1);
}

CComPort::~CComPort() { Close(); }

void CComPort::ReportError(const char* call) {
  const std::string what = std::string(call) + " failed: " + std::strerror(errno);
  runlog::Note("serial: " + what);
  if (open_ending_.detail.empty()) open_ending_.detail = what;
}

void CComPort::Fail(const std::string& what) {
  failure_ = ending::Of(ending::What::kPortGone);
  failure_.detail = what;
}

namespace {

// A port this user may not open: the device behind the port's path and the name of its group.
ending::Ending NotAllowed(const std::string& path) {
  ending::Ending refusal = ending::Of(ending::What::kPortNotAllowed);
  char resolved[PATH_MAX];
  refusal.path = realpath(path.c_str(), resolved) ? resolved : path;
  struct stat st;
  if (stat(refusal.path.c_str(), &st) == 0) {
    std::vector<char> buffer(16384);
    group entry;
    group* found = nullptr;
    if (getgrgid_r(st.st_gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
      refusal.group = found->gr_name;
    else
      refusal.group = std::to_string(st.st_gid);
  }
  return refusal;
}

// Why a port's device could not be opened, by the system's error.
ending::Ending OpenFailure(int error, const std::string& path) {
  using ending::What;
  if (error == EACCES) return NotAllowed(path);
  ending::Ending failure =
      ending::Of(error == ENOENT || error == ENODEV || error == ENXIO ? What::kPortMissing
                 : error == EBUSY                                     ? What::kPortTaken
                                                                      : What::kPortNotOpened);
  failure.detail = "open " + path + ": " + std::strerror(error);
  return failure;
}

}  // namespace

namespace serial_posix {
int (*g_open)(const char*, int) = [](const char* path, int flags) { return open(path, flags); };
}  // namespace serial_posix

bool CComPort::Open(const std::string& path, const LineSettings& line) {
  Close();
  open_ending_ = ending::Ending();
  if (path.empty()) {
    open_ending_ = ending::Of(ending::What::kPortMissing);
    return false;
  }
  const int fd = serial_posix::g_open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // EACCES: a USB adapter before its user has joined the device's group (dialout on most
    // systems).
    open_ending_ = OpenFailure(errno, path);
    return false;
  }
  // Held by another program: refuse, as a port opened without sharing does.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
    open_ending_ = OpenFailure(EBUSY, path);
    close(fd);
    return false;
  }
  handle_ = fd;
  read_constant_ms_ = kReadConstantMs;
  write_ms_per_byte_ = WriteMsPerByte(line);
  failure_ = ending::Of(ending::What::kPortGone);

  termios settings{};
  bool applied = false;
  if (tcgetattr(fd, &settings) != 0) {
    ReportError("GetCommState()");
  } else if (!Apply(&settings, line)) {
    ReportError("BuildCommDCB()");
  } else if (!SetLine(fd, settings)) {
    ReportError("SetCommState()");
  } else {
    applied = true;
  }
  if (!applied && rule_ == OpenRule::kEverySetting) {
    const std::string refused = open_ending_.detail;
    Close();
    open_ending_ = ending::Of(ending::What::kPortNotOpened);
    open_ending_.detail = refused;
    return false;
  }
  tcflush(fd, TCIFLUSH);
  return true;
}

bool CComPort::SetReadTimeout(unsigned constant_ms) {
  read_constant_ms_ = constant_ms;
  return handle_ != -1;
}

void CComPort::Reconfigure(const LineSettings& line) {
  const int fd = static_cast<int>(handle_);
  termios settings{};
  if (handle_ == -1 || tcgetattr(fd, &settings) != 0) return;
  if (!Apply(&settings, line)) {
    ReportError("BuildCommDCB()");
    return;
  }
  if (!SetLine(fd, settings)) {
    ReportError("SetCommState()");  // the rate may not have changed: the write time-out stays
    return;
  }
  write_ms_per_byte_ = WriteMsPerByte(line);
}

bool CComPort::Read(unsigned char* buffer, size_t count) {
  if (handle_ == -1) {
    Fail("read: the port is not open");
    return false;
  }
  const int fd = static_cast<int>(handle_);
  const Clock::time_point end =
      Clock::now() + kPerByte * static_cast<int>(count) + Ms(read_constant_ms_);
  size_t got = 0;
  Clock::time_point last_byte;
  while (got < count) {
    Clock::time_point deadline = end;
    if (got > 0) deadline = std::min(deadline, last_byte + kInterval);
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, Left(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      Fail(std::string("poll: ") + std::strerror(errno));
      return false;
    }
    if (ready == 0) break;  // a time-out: what has arrived is the answer
    const ssize_t n = read(fd, buffer + got, count - got);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    // A device that has gone (a USB adapter pulled out: EIO, ENXIO), or a line that has hung
    // up: a raw line reads nothing only then, as a pseudo-terminal does once its master has
    // closed.
    if (n < 0) {
      Fail(std::string("read: ") + std::strerror(errno));
      return false;
    }
    if (n == 0) {
      Fail("read: the line hung up");
      return false;
    }
    got += static_cast<size_t>(n);
    last_byte = Clock::now();
  }
  return true;
}

bool CComPort::Write(const unsigned char* buffer, size_t count) {
  if (handle_ == -1) {
    Fail("write: the port is not open");
    return false;
  }
  const int fd = static_cast<int>(handle_);
  // Whatever arrived before this request is dropped before it goes out, not after: a board
  // answers as soon as the request has crossed the line, and a purge after the write would
  // race that answer.
  tcflush(fd, TCIFLUSH);
  const unsigned limit_ms = write_ms_per_byte_ * static_cast<unsigned>(count) + kWriteConstantMs;
  const Clock::time_point end = Clock::now() + Ms(limit_ms);
  size_t done = 0;
  while (done < count) {
    pollfd p{fd, POLLOUT, 0};
    const int ready = poll(&p, 1, Left(end));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      Fail(std::string("poll: ") + std::strerror(errno));
      return false;
    }
    if (ready == 0) break;
    const ssize_t n = write(fd, buffer + done, count - done);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n < 0) {
      Fail(std::string("write: ") + std::strerror(errno));
      return false;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  if (done < count) {
    Fail("write timed out: " + std::to_string(done) + " of " + std::to_string(count) +
         " bytes written within " + std::to_string(limit_ms) + " ms");
    return false;
  }
  tcdrain(fd);
  return true;
}

// Every write is drained before it returns, so a purge has only the receive side to empty;
// flushing the output as well would, on a pseudo-terminal, throw away bytes that the other
// end has not read yet.
void CComPort::Purge() {
  if (handle_ != -1) tcflush(static_cast<int>(handle_), TCIFLUSH);
}

void CComPort::SetRts(bool asserted) {
  int bits = TIOCM_RTS;
  if (handle_ != -1) ioctl(static_cast<int>(handle_), asserted ? TIOCMBIS : TIOCMBIC, &bits);
}

void CComPort::SetDtr(bool asserted) {
  int bits = TIOCM_DTR;
  if (handle_ != -1) ioctl(static_cast<int>(handle_), asserted ? TIOCMBIS : TIOCMBIC, &bits);
}

void CComPort::Close() {
  if (handle_ == -1) return;
  close(static_cast<int>(handle_));
  handle_ = -1;
}

bool CComPort::IsOpen() const { return handle_ != -1; }

namespace {

// The names in a folder, sorted; none when it cannot be read.
std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// The file the path leads to, links followed; empty when it leads nowhere.
std::string Resolved(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? resolved : std::string();
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// "COM" and one to four digits: a name that a port number can reach.
bool IsPortLinkName(const std::string& name) {
  if (!StartsWith(name, "COM") || name.size() < 4 || name.size() > 7) return false;
  return std::all_of(name.begin() + 3, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::vector<SerialPortInfo> ListSerialPorts() {
  const char* root_variable = std::getenv("LUMO_DEV");
  const std::string root = root_variable && *root_variable ? root_variable : "/dev";

  // The USB serial devices, by the file they are, with the by-id name of each where it has one.
  std::map<std::string, std::string> usb;  // resolved device -> its /dev name
  std::map<std::string, std::string> by_id;
  for (const std::string& name : FolderNames(root)) {
    if (!StartsWith(name, "ttyUSB") && !StartsWith(name, "ttyACM")) continue;
    const std::string device = Resolved(root + "/" + name);
    if (!device.empty()) usb.emplace(device, "/dev/" + name);
  }
  const std::string inside_root = Resolved(root) + "/";
  for (const std::string& name : FolderNames(root + "/serial/by-id")) {
    const std::string device = Resolved(root + "/serial/by-id/" + name);
    if (device.empty()) continue;
    by_id.emplace(device, name);
    // A device that a vendor's driver names otherwise (ttyCH341USB0) is known by its by-id link.
    if (StartsWith(name, "usb-") && !usb.count(device)) {
      const bool inside = StartsWith(device, inside_root.c_str());
      usb.emplace(device, inside ? "/dev/" + device.substr(inside_root.size()) : device);
    }
  }

  std::vector<SerialPortInfo> ports;
  std::set<std::string> named;  // devices that a ports/ link names
  const std::string links = host::ToolFolder() + "ports";
  for (const std::string& name : FolderNames(links)) {
    if (!IsPortLinkName(name)) continue;
    const std::string path = links + "/" + name;
    const std::string device = Resolved(path);
    if (device.empty()) continue;  // a link that leads nowhere: that port is missing
    char target[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    const std::string shown = n > 0 ? std::string(target, static_cast<size_t>(n)) : device;
    ports.push_back({name, host::Utf8ToGbk(shown), usb.count(device) > 0});
    named.insert(device);
  }
  for (const auto& [device, dev_name] : usb) {
    if (named.count(device)) continue;
    const auto id = by_id.find(device);
    ports.push_back(
        {dev_name, id == by_id.end() ? std::string() : host::Utf8ToGbk(id->second), true});
  }
  return ports;
}
