// Windows side of the serial port: the communications API on "\\.\COM<n>", opened without
// sharing, synchronous.
#include <windows.h>

#include <cstdio>

#include "com_port.h"

namespace {

HANDLE Handle(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

// Builds the text that BuildCommDCBA parses, for example "baud=9600 parity=E data=8 stop=1".
std::string SettingsText(int baud, char parity, int data_bits, int stop_bits) {
  char text[96];
  std::snprintf(text, sizeof text, "baud=%d parity=%c data=%d stop=%d", baud, parity, data_bits,
                stop_bits);
  return text;
}

}  // namespace

CComPort::~CComPort() { Close(); }

bool CComPort::Open(int port, int baud, char parity, int data_bits, int stop_bits) {
  // Our own handle must go first: the device is opened without sharing, so opening the same port
  // again would fail against it.
  Close();
  port_ = port;
  char device[32];
  std::snprintf(device, sizeof device, "\\\\.\\COM%d", port);
  HANDLE h =
      CreateFileA(device, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  handle_ = reinterpret_cast<intptr_t>(h);

  // Milliseconds: 50 between two bytes read, 50 per byte plus 50 for a whole read, 1000 per byte
  // plus 1000 for a write. A read of 10 bytes thus ends after at most 550.
  COMMTIMEOUTS timeouts{50, 50, 50, 1000, 1000};
  DCB settings{};
  settings.DCBlength = sizeof settings;
  const std::string text = SettingsText(baud, parity, data_bits, stop_bits);
  // The chain stops at the first refusal, so one Open reports at most one call. GetCommState comes
  // before BuildCommDCBA, which changes only what the text names.
  if (!SetCommTimeouts(h, &timeouts)) {
    ReportError("SetCommTimeouts()");
  } else if (!GetCommState(h, &settings)) {
    ReportError("GetCommState()");
  } else if (!BuildCommDCBA(text.c_str(), &settings)) {
    ReportError("BuildCommDCB()");
  } else if (!SetCommState(h, &settings)) {
    ReportError("SetCommState()");
  }
  PurgeComm(h, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
  return true;
}

void CComPort::Close() {
  if (handle_ == -1) return;
  CloseHandle(Handle(handle_));
  handle_ = -1;
}

bool CComPort::IsOpen() const { return handle_ != -1; }
