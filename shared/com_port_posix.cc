// Linux side of the serial port: termios on the device that ports/COM<n> in the tool folder
// points to, else /dev/ttyS<n-1>. The device is opened exclusively (TIOCEXCL and an
// advisory lock), so that a port another program holds fails to open, as on Windows.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "com_port.h"
#include "host.h"

namespace {

std::string DevicePath(int port) {
  // The link decides even when it leads nowhere: that port is then missing.
  const std::string link = host::ToolFolder() + "ports/COM" + std::to_string(port);
  struct stat st;
  if (lstat(link.c_str(), &st) == 0) return link;
  if (port < 1) return std::string();
  return "/dev/ttyS" + std::to_string(port - 1);
}

speed_t Speed(int baud) {
  switch (baud) {
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    case 230400:
      return B230400;
    case 460800:
      return B460800;
    case 500000:
      return B500000;
    case 576000:
      return B576000;
    case 921600:
      return B921600;
    case 1000000:
      return B1000000;
    default:
      return B0;
  }
}

}  // namespace

CComPort::~CComPort() { Close(); }

bool CComPort::Open(int port, int baud, char parity, int data_bits, int stop_bits) {
  Close();
  port_ = port;
  const std::string path = DevicePath(port);
  if (path.empty()) return false;
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  // Held by another program: refuse, as a port opened without sharing does.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
    close(fd);
    return false;
  }
  handle_ = fd;

  termios settings{};
  if (tcgetattr(fd, &settings) != 0) {
    ReportError("GetCommState()");
  } else {
    cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    settings.c_cflag |= data_bits == 7 ? CS7 : data_bits == 6 ? CS6 : data_bits == 5 ? CS5 : CS8;
    if (parity == 'E' || parity == 'e') settings.c_cflag |= PARENB;
    if (parity == 'O' || parity == 'o') settings.c_cflag |= PARENB | PARODD;
    if (stop_bits == 2) settings.c_cflag |= CSTOPB;
    const speed_t speed = Speed(baud);
    if (speed == B0 || cfsetspeed(&settings, speed) != 0) {
      ReportError("BuildCommDCB()");
    } else if (tcsetattr(fd, TCSANOW, &settings) != 0) {
      ReportError("SetCommState()");
    }
  }
  tcflush(fd, TCIOFLUSH);
  return true;
}

void CComPort::Close() {
  if (handle_ == -1) return;
  close(static_cast<int>(handle_));
  handle_ = -1;
}

bool CComPort::IsOpen() const { return handle_ != -1; }
