// The serial line the downloads talk through (SerialLine, which the tests fake; CComPort, the
// real port) and the serial ports this PC has. One implementation per platform
// (serial_win32.cc, serial_posix.cc).
#ifndef LUMO_PLATFORM_SERIAL_H_
#define LUMO_PLATFORM_SERIAL_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/ending.h"

// The rate and framing of a line: parity 'E', 'O' or 'N', data bits, stop bits.
struct LineSettings {
  int baud;
  char parity;
  int data_bits;
  int stop_bits;
};

// The framing that the boards' bootloaders and download programs talk: 8 data bits, even
// parity, 1 stop bit.
constexpr LineSettings EvenParity8(int baud) { return {baud, 'E', 8, 1}; }

// The read time-outs of every open port, those of Windows' COMMTIMEOUTS: a read of n bytes
// returns when n bytes have arrived, or kReadIntervalMs after the last byte, or
// kReadPerByteMs x n + the constant after it began (kReadConstantMs until SetReadTimeout sets
// another), with what has arrived.
inline constexpr unsigned kReadIntervalMs = 50;
inline constexpr unsigned kReadPerByteMs = 50;
inline constexpr unsigned kReadConstantMs = 50;

// The device that the port of that name ("COM3") and number leads to on this PC, for Open.
// Windows: "\\.\COM3". Linux: the link ports/COM3 of the tool folder (a folder path ending
// in its separator) when there is one, even one that leads nowhere (that port is then
// missing); else /dev/ttyS<n-1>; empty for a number below 1 (no port).
std::string SerialDevice(const std::string& name, int number, const std::string& tool_folder);

// A serial port this PC has, as the system lists it.
struct SerialPortInfo {
  std::string name;         // "COM4"; on Linux a device that no ports/ link names: its path
  std::string description;  // the system's name for it, GBK; empty when it gives none
  bool usb = false;         // a USB serial adapter
};

// The serial ports this PC has, in no particular order.
// Windows: the devices with the COM-port interface, then the COMn ports of the Ports device
// class that those leave out (a driver that registers no interface: Windows 7's usbser.sys),
// each with its PortName, friendly name and whether USB or an adapter maker's bus enumerates
// it; then the ports of HKLM\HARDWARE\DEVICEMAP\SERIALCOMM that all those leave out. Linux: the
// ports/COM<n> links of the tool folder that lead to a device, then the USB serial devices
// (/dev/ttyUSB*, /dev/ttyACM* and those of /dev/serial/by-id, described by their by-id name) that
// no link names. LUMO_DEV may name another folder to stand in for /dev (tests).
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
  // Why the last Read or Write that returned false failed: kPortGone, the failing call and
  // the system's error in its detail. The port's number is the caller's to fill in.
  virtual ending::Ending FailureEnding() const { return ending::Of(ending::What::kPortGone); }
  // The serial ports this PC has, for a message about this one; a fake line lists none
  // unless it says otherwise.
  virtual std::vector<SerialPortInfo> PortsOfThisPc() const { return {}; }
  virtual bool Open(const std::string& device, const LineSettings& line) = 0;
  virtual bool SetReadTimeout(unsigned constant_ms) = 0;
  virtual void Reconfigure(const LineSettings& line) = 0;
  virtual bool Read(unsigned char* buffer, size_t count) = 0;
  virtual bool Write(const unsigned char* buffer, size_t count) = 0;
  virtual void Purge() = 0;
  virtual void SetRts(bool asserted) = 0;
  virtual void SetDtr(bool asserted) = 0;
  virtual void Close() = 0;
};

// One serial (COM) port, opened by its device (SerialDevice), used from the window's thread
// only.
//
// Windows: the device "\\.\COM<n>", opened without sharing, synchronous, under fixed
// time-outs. Linux: the device that the link ports/COM<n> in the tool folder points to, else
// /dev/ttyS<n-1>, opened exclusively as Windows opens a port, with the same read semantics.
class CComPort : public SerialLine {
 public:
  // What Open asks of the port before it counts as open: every setting applied (a download
  // talks through it), or only the device opened (a check that the port is there, before a
  // program that sets its own rates takes it over).
  enum class OpenRule { kEverySetting, kDeviceOnly };

  explicit CComPort(OpenRule rule = OpenRule::kEverySetting) : rule_(rule) {}
  ~CComPort() override;
  CComPort(const CComPort&) = delete;
  CComPort& operator=(const CComPort&) = delete;

  // Opens the port's device with the line settings, every field of the line's state set (binary,
  // parity checked as asked, no flow control, no NUL stripping, no abort on a line error, no error
  // or event characters, RTS and DTR enabled). False when the device cannot be opened: no such
  // port, or another program holds it (OpenEnding says which). A time-out or setting the device
  // refuses goes to ReportError: with kEverySetting the port is closed again and Open is false
  // (kPortNotOpened, the refusal in its detail); with kDeviceOnly the port stays open. An empty
  // device is no such port.
  bool Open(const std::string& device, const LineSettings& line) override;
  // The constant of the read time-outs (kReadConstantMs after the open).
  bool SetReadTimeout(unsigned constant_ms) override;
  // The new rate and framing, the line state set whole again with the modem levels last set,
  // and the write time-out for the new rate.
  void Reconfigure(const LineSettings& line) override;
  // True unless the port failed; the bytes that arrived are in the buffer, the rest of it as
  // the caller left it. A read that a line error cut short (a framing or parity error with the
  // driver set to abort) is cleared and read on, and never counts as a failure; every other
  // failure of the call does (the device gone: an adapter pulled out), and so does a read
  // that timed out on a port that no longer answers a status request.
  bool Read(unsigned char* buffer, size_t count) override;
  // Clears a pending line error, drops what has arrived so far, and writes. True when every
  // byte went out within the write time-out (WriteMsPerByte); a write that fails or times out
  // is the port failing.
  bool Write(const unsigned char* buffer, size_t count) override;
  void Purge() override;
  void SetRts(bool asserted) override;
  void SetDtr(bool asserted) override;
  void Close() override;
  bool IsOpen() const;
  ending::Ending OpenEnding() const override { return open_ending_; }
  ending::Ending FailureEnding() const override { return failure_; }
  std::vector<SerialPortInfo> PortsOfThisPc() const override { return ListSerialPorts(); }

  // The write time-out: twice the line time of the bytes at the rate (start, data, parity and
  // stop bits), rounded up to whole milliseconds a byte, plus 200 ms for the adapter's own
  // latency (USB adapters add tens of milliseconds).
  static unsigned WriteMsPerByte(const LineSettings& line) {
    const bool parity_bit = line.parity != 'N' && line.parity != 'n';
    const unsigned bits = 1 + static_cast<unsigned>(line.data_bits) + (parity_bit ? 1 : 0) +
                          static_cast<unsigned>(line.stop_bits);
    const unsigned rate = line.baud > 0 ? static_cast<unsigned>(line.baud) : 1;
    return (2 * bits * 1000 + rate - 1) / rate;
  }
  static constexpr unsigned kWriteConstantMs = 200;

 private:
  // A configuration call that failed: said in the run log, and in the open's ending.
  void ReportError(const char* call);
  // The port failed in a read or a write: why, for FailureEnding.
  void Fail(const std::string& what);

  OpenRule rule_;
  ending::Ending open_ending_;
  ending::Ending failure_ = ending::Of(ending::What::kPortGone);
  // The open device (a Windows handle or a file descriptor), -1 when closed.
  intptr_t handle_ = -1;
  unsigned read_constant_ms_ = kReadConstantMs;
  unsigned write_ms_per_byte_ = 0;
  // The modem line levels last set since the open: 1 asserted, 0 cleared, -1 not set.
  int rts_ = -1;
  int dtr_ = -1;
};

#endif  // LUMO_PLATFORM_SERIAL_H_
