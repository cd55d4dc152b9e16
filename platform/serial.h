// One serial (COM) port, opened by number, used from the window's thread only.
//
// Windows: the device "\\.\COM<n>", opened without sharing, synchronous, under fixed
// time-outs. Linux: the device that the link ports/COM<n> in the tool folder points to, else
// /dev/ttyS<n-1>, opened exclusively as Windows opens a port, with the same read semantics.
// One implementation per platform (serial_win32.cc, serial_posix.cc).
#ifndef LUMO_PLATFORM_SERIAL_H_
#define LUMO_PLATFORM_SERIAL_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ending.h"

// A serial port this PC has, as the system lists it.
struct SerialPortInfo {
  std::string name;         // "COM4"; on Linux a device that no ports/ link names: its path
  std::string description;  // the system's name for it, GBK; empty when it gives none
  bool usb = false;         // a USB serial adapter
};

// The serial ports this PC has, in no particular order.
// Windows: the devices with the COM-port interface (their PortName, friendly name and whether
// USB or an adapter maker's bus enumerates them), and the ports of
// HKLM\HARDWARE\DEVICEMAP\SERIALCOMM that those leave out. Linux: the ports/COM<n> links of
// the tool folder that lead to a device, then the USB serial devices (/dev/ttyUSB*,
// /dev/ttyACM* and those of /dev/serial/by-id, described by their by-id name) that no link
// names. LUMO_DEV may name another folder to stand in for /dev (tests).
std::vector<SerialPortInfo> ListSerialPorts();

// What a serial download needs of a port: CComPort on the real line, a scripted fake in
// tests. The calls and their meaning are those of CComPort.
class SerialLine {
 public:
  virtual ~SerialLine() = default;
  // How the last Open ended, where the system says more than its result: kOk, with a setting
  // the device refused in its detail; kPortMissing (no such port), kPortTaken (another program
  // holds it), kPortNotAllowed (Linux: this user may not open its device, path, until joining
  // group), or kPortNotOpened when the system does not say which. The port's number is the
  // caller's to fill in. The default, for a line that says nothing more: kPortNotOpened.
  virtual ending::Ending OpenEnding() const { return ending::Of(ending::What::kPortNotOpened); }
  // The serial ports this PC has, for a message about this one; a fake line lists none
  // unless it says otherwise.
  virtual std::vector<SerialPortInfo> PortsOfThisPc() const { return {}; }
  virtual bool Open(int port, int baud, char parity, int data_bits, int stop_bits) = 0;
  virtual bool SetReadTimeout(unsigned constant_ms) = 0;
  virtual void Reconfigure(int baud, char parity, int data_bits, int stop_bits) = 0;
  virtual bool Read(unsigned char* buffer, size_t count) = 0;
  virtual void Write(const unsigned char* buffer, size_t count) = 0;
  virtual void Purge() = 0;
  virtual void SetRts(bool asserted) = 0;
  virtual void SetDtr(bool asserted) = 0;
  virtual void Close() = 0;
};

class CComPort : public SerialLine {
 public:
  CComPort() = default;
  ~CComPort() override;
  CComPort(const CComPort&) = delete;
  CComPort& operator=(const CComPort&) = delete;

  // Opens port n with the line settings (parity 'E', 'O' or 'N'; data bits; stop bits). False
  // only when the device cannot be opened: no such port, or another program holds it
  // (OpenEnding says which). A setting the device refuses goes to ReportError and the port
  // stays open.
  bool Open(int port, int baud, char parity, int data_bits, int stop_bits) override;
  // Read time-outs: a read of n bytes returns when n bytes have arrived, or 50 ms after the
  // last byte, or 50 x n + constant ms after it began, with what has arrived.
  bool SetReadTimeout(unsigned constant_ms) override;
  void Reconfigure(int baud, char parity, int data_bits, int stop_bits) override;
  // True when the platform call succeeded; the bytes that arrived are in the buffer, the rest
  // of it as the caller left it.
  bool Read(unsigned char* buffer, size_t count) override;
  // Clears a pending line error, drops what has arrived so far, and writes.
  void Write(const unsigned char* buffer, size_t count) override;
  void Purge() override;
  void SetRts(bool asserted) override;
  void SetDtr(bool asserted) override;
  void Close() override;
  bool IsOpen() const;
  ending::Ending OpenEnding() const override { return open_ending_; }
  std::vector<SerialPortInfo> PortsOfThisPc() const override { return ListSerialPorts(); }

 private:
  // A configuration call that failed: said in the run log, and in the open's ending.
  void ReportError(const char* call);

  ending::Ending open_ending_;
  // The open device (a Windows handle or a file descriptor), -1 when closed.
  intptr_t handle_ = -1;
  unsigned read_constant_ms_ = 50;
  // The modem line levels last set since the open: 1 asserted, 0 cleared, -1 not set.
  int rts_ = -1;
  int dtr_ = -1;
};

#endif  // LUMO_PLATFORM_SERIAL_H_
