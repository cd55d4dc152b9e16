// Windows side of the serial port: the communications API on "\\.\COM<n>", opened without
// sharing, synchronous.
#include <windows.h>

#include <cstdio>

#include "platform/serial.h"

namespace {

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
  HANDLE h =
      CreateFileA(device, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  handle_ = reinterpret_cast<intptr_t>(h);

  read_constant_ms_ = 50;
  COMMTIMEOUTS timeouts{50, 50, 50, 1000, 1000};
  DCB settings{};
  settings.DCBlength = sizeof settings;
  const std::string text = SettingsText(baud, parity, data_bits, stop_bits);
  if (!SetCommTimeouts(h, &timeouts)) {
    ReportError("SetCommTimeouts()");
  } else if (!GetCommState(h, &settings)) {
    ReportError("GetCommState()");
  } else if (!BuildCommDCBA(text.c_str(), &settings)) {
    ReportError("BuildCommDCB()");
  } else if (!SetCommState(h, &settings)) {
    ReportError("SetCommState()");
  }
  PurgeComm(h, kPurgeAll);
  return true;
}

bool CComPort::SetReadTimeout(unsigned constant_ms) {
  read_constant_ms_ = constant_ms;
  COMMTIMEOUTS timeouts{50, 50, constant_ms, 1000, 1000};
  return SetCommTimeouts(Handle(handle_), &timeouts) != 0;
}

void CComPort::Reconfigure(int baud, char parity, int data_bits, int stop_bits) {
  DCB settings{};
  settings.DCBlength = sizeof settings;
  if (!GetCommState(Handle(handle_), &settings)) return;
  const std::string text = SettingsText(baud, parity, data_bits, stop_bits);
  if (!BuildCommDCBA(text.c_str(), &settings)) {
    ReportError("BuildCommDCB()");
    return;
  }
  if (!SetCommState(Handle(handle_), &settings)) ReportError("SetCommState()");
}

bool CComPort::Read(unsigned char* buffer, size_t count) {
  DWORD got = 0;
  return ReadFile(Handle(handle_), buffer, static_cast<DWORD>(count), &got, nullptr) != 0;
}

void CComPort::Write(const unsigned char* buffer, size_t count) {
  DWORD errors = 0;
  COMSTAT status;
  ClearCommError(Handle(handle_), &errors, &status);
  // Whatever arrived before this request is dropped before it goes out, not after: a board
  // answers as soon as the request has crossed the line, and a purge after the write would
  // race that answer (and, where a driver finishes the write with the bytes still in its
  // transmit buffer, throw the request itself away).
  PurgeComm(Handle(handle_), PURGE_RXABORT | PURGE_RXCLEAR);
  DWORD written = 0;
  WriteFile(Handle(handle_), buffer, static_cast<DWORD>(count), &written, nullptr);
}

void CComPort::Purge() { PurgeComm(Handle(handle_), kPurgeAll); }

void CComPort::SetRts(bool asserted) {
  EscapeCommFunction(Handle(handle_), asserted ? SETRTS : CLRRTS);
}

void CComPort::SetDtr(bool asserted) {
  EscapeCommFunction(Handle(handle_), asserted ? SETDTR : CLRDTR);
}

void CComPort::Close() {
  if (handle_ == -1) return;
  CloseHandle(Handle(handle_));
  handle_ = -1;
}

bool CComPort::IsOpen() const { return handle_ != -1; }
