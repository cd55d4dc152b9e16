// One serial (COM) port, opened by number, used from the window's thread only.
//
// Windows: the device "\\.\COM<n>". Linux: the device that the link ports/COM<n> in the tool
// folder points to, else /dev/ttyS<n-1>; opened exclusively, as Windows opens a port.
// One implementation per platform (com_port_win32.cc, com_port_posix.cc).
#ifndef LUMO_SHARED_COM_PORT_H_
#define LUMO_SHARED_COM_PORT_H_

#include <cstdint>
#include <string>
#include <vector>

class CComPort {
 public:
  CComPort() = default;
  ~CComPort();
  CComPort(const CComPort&) = delete;
  CComPort& operator=(const CComPort&) = delete;

  // Opens port n with the line settings (parity 'E', 'O', 'N'; data bits; stop bits). False
  // only when the device cannot be opened: no such port, or another program holds it. A
  // setting the device refuses is reported to ReportError and the port stays open.
  bool Open(int port, int baud, char parity, int data_bits, int stop_bits);
  void Close();
  bool IsOpen() const;

  // The names of the configuration calls that failed, oldest first; nothing a pupil sees.
  const std::vector<std::string>& reported_errors() const { return reported_errors_; }

 private:
  void ReportError(const char* call) { reported_errors_.push_back(call); }

  std::vector<std::string> reported_errors_;
  // The open device (a Windows handle or a file descriptor), -1 when closed.
  intptr_t handle_ = -1;
  int port_ = 0;
};

#endif  // LUMO_SHARED_COM_PORT_H_
