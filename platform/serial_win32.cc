// Windows side of the serial port: the communications API on "\\.\COM<n>", opened without
// sharing, synchronous.
#include <windows.h>

#include <cstdio>

#include "platform/serial.h"
#include "platform/serial_win32.h"

namespace serial_win32 {

CommCalls& Calls() {
  static CommCalls calls{CreateFileA, SetCommTimeouts, GetCommState,       SetCommState,
                         PurgeComm,   ClearCommError,  EscapeCommFunction, ReadFile,
                         WriteFile,   CloseHandle};
  return calls;
}

}  // namespace serial_win32

namespace {

using serial_win32::Calls;

HANDLE Handle(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

std::string SettingsText(int baud, char parity, int data_bits, int stop_bits) {
  char text[96];
  std::snprintf(text, sizeof text, "baud=%d parity=%c data=%d stop=%d", baud, parity, data_bits,
                stop_bits);
  return text;
}

constexpr DWORD kPurgeAll = PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR;

}  // namespace

CComPort::~CComPort() { Close(); }

bool CComPort::Open(int port, int baud, char parity, int data_bits, int stop_bits) {
  Close();
  char device[32];
  std::snprintf(device, sizeof device, "\\\\.\\COM%d", port);
  HANDLE h = Calls().create_file(device, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                                 nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  handle_ = reinterpret_cast<intptr_t>(h);
  rts_ = dtr_ = -1;

  read_constant_ms_ = 50;
  COMMTIMEOUTS timeouts{50, 50, 50, 1000, 1000};
  DCB settings{};
  settings.DCBlength = sizeof settings;
  const std::string text = SettingsText(baud, parity, data_bits, stop_bits);
  if (!Calls().set_timeouts(h, &timeouts)) {
    ReportError("SetCommTimeouts()");
  } else if (!Calls().get_state(h, &settings)) {
    ReportError("GetCommState()");
  } else if (!BuildCommDCBA(text.c_str(), &settings)) {
    ReportError("BuildCommDCB()");
  } else if (!Calls().set_state(h, &settings)) {
    ReportError("SetCommState()");
  }
  Calls().purge(h, kPurgeAll);
  return true;
}

bool CComPort::SetReadTimeout(unsigned constant_ms) {
  read_constant_ms_ = constant_ms;
  COMMTIMEOUTS timeouts{50, 50, constant_ms, 1000, 1000};
  return Calls().set_timeouts(Handle(handle_), &timeouts) != 0;
}

void CComPort::Reconfigure(int baud, char parity, int data_bits, int stop_bits) {
  DCB settings{};
  settings.DCBlength = sizeof settings;
  if (!Calls().get_state(Handle(handle_), &settings)) return;
  const std::string text = SettingsText(baud, parity, data_bits, stop_bits);
  if (!BuildCommDCBA(text.c_str(), &settings)) {
    ReportError("BuildCommDCB()");
    return;
  }
  // The block read back still holds the line modes set at the open (enabled), which the
  // levels set since do not change; applied as they are, they would raise the lines again and
  // restart a board whose power follows them. They are made the levels last set.
  if (rts_ >= 0) settings.fRtsControl = rts_ ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
  if (dtr_ >= 0) settings.fDtrControl = dtr_ ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
  if (!Calls().set_state(Handle(handle_), &settings)) ReportError("SetCommState()");
}

bool CComPort::Read(unsigned char* buffer, size_t count) {
  DWORD got = 0;
  return Calls().read(Handle(handle_), buffer, static_cast<DWORD>(count), &got, nullptr) != 0;
}

void CComPort::Write(const unsigned char* buffer, size_t count) {
  DWORD errors = 0;
  COMSTAT status;
  Calls().clear_error(Handle(handle_), &errors, &status);
  // Whatever arrived before this request is dropped before it goes out, not after: a board
  // answers as soon as the request has crossed the line, and a purge after the write would
  // race that answer (and, where a driver finishes the write with the bytes still in its
  // transmit buffer, throw the request itself away).
  Calls().purge(Handle(handle_), PURGE_RXABORT | PURGE_RXCLEAR);
  DWORD written = 0;
  Calls().write(Handle(handle_), buffer, static_cast<DWORD>(count), &written, nullptr);
}

void CComPort::Purge() { Calls().purge(Handle(handle_), kPurgeAll); }

void CComPort::SetRts(bool asserted) {
  rts_ = asserted;
  Calls().escape(Handle(handle_), asserted ? SETRTS : CLRRTS);
}

void CComPort::SetDtr(bool asserted) {
  dtr_ = asserted;
  Calls().escape(Handle(handle_), asserted ? SETDTR : CLRDTR);
}

void CComPort::Close() {
  if (handle_ == -1) return;
  Calls().close(Handle(handle_));
  handle_ = -1;
}

bool CComPort::IsOpen() const { return handle_ != -1; }
