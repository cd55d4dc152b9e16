// Windows side of the serial port: the communications API on "\\.\COM<n>", opened without
// sharing, synchronous. The PC's serial ports, for the port help, come from the devices with
// the COM-port interface (SetupAPI) and the SERIALCOMM key of the registry.
#include <windows.h>
// setupapi.h after windows.h, which it needs.
#include <setupapi.h>

#include <cstdio>
#include <cwchar>
#include <set>
#include <vector>

#include "platform/run_log.h"
#include "platform/serial.h"
#include "platform/serial_win32.h"
#include "platform/win32_text.h"

namespace serial_win32 {

CommCalls& Calls() {
  static CommCalls calls{CreateFileA, SetCommTimeouts, GetCommState,       SetCommState,
                         PurgeComm,   ClearCommError,  EscapeCommFunction, ReadFile,
                         WriteFile,   CloseHandle};
  return calls;
}

PortListCalls& ListCalls() {
  static PortListCalls calls{SetupDiGetClassDevsW,
                             SetupDiEnumDeviceInfo,
                             SetupDiGetDeviceRegistryPropertyW,
                             SetupDiOpenDevRegKey,
                             SetupDiDestroyDeviceInfoList,
                             RegOpenKeyExW,
                             RegQueryValueExW,
                             RegEnumValueW,
                             RegCloseKey};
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

void CComPort::ReportError(const char* call) {
  const std::string what = std::string(call) + " failed: error " + std::to_string(GetLastError());
  runlog::Note("serial: " + what);
  if (open_ending_.detail.empty()) open_ending_.detail = what;
}

bool CComPort::Open(int port, int baud, char parity, int data_bits, int stop_bits) {
  Close();
  char device[32];
  std::snprintf(device, sizeof device, "\\\\.\\COM%d", port);
  open_ending_ = ending::Ending();
  HANDLE h = Calls().create_file(device, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                                 nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // Opened without sharing: another program's open shows as access denied.
    const DWORD error = GetLastError();
    using ending::What;
    open_ending_ = ending::Of(error == ERROR_ACCESS_DENIED ? What::kPortTaken
                              : error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                                  ? What::kPortMissing
                                  : What::kPortNotOpened);
    open_ending_.detail = std::string("CreateFile ") + device + ": error " + std::to_string(error);
    return false;
  }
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

namespace {

using serial_win32::ListCalls;

// The enumerators of USB serial adapters: USB itself, and the buses of adapter makers'
// drivers that put their ports on a bus of their own.
constexpr const wchar_t* kUsbEnumerators[] = {L"USB", L"FTDIBUS"};

// UTF-16 text from a buffer that holds it, up to its first NUL or the buffer's end.
std::wstring WideText(const std::vector<BYTE>& buffer) {
  const wchar_t* text = reinterpret_cast<const wchar_t*>(buffer.data());
  return std::wstring(text, wcsnlen(text, buffer.size() / sizeof(wchar_t)));
}

// A text property of the device; empty when it has none. A text longer than the first
// buffer is read again into one of the size the system asks for.
std::wstring DeviceText(HDEVINFO set, SP_DEVINFO_DATA* device, DWORD property) {
  std::vector<BYTE> buffer(256 + sizeof(wchar_t), 0);
  for (int attempt = 0; attempt < 2; ++attempt) {
    DWORD type = 0;
    DWORD needed = 0;
    const DWORD room = static_cast<DWORD>(buffer.size() - sizeof(wchar_t));  // a NUL stays
    if (ListCalls().get_device_property(set, device, property, &type, buffer.data(), room, &needed))
      return type == REG_SZ ? WideText(buffer) : std::wstring();
    if (needed <= room) return std::wstring();
    buffer.assign(needed + sizeof(wchar_t), 0);
  }
  return std::wstring();
}

// A text value of the registry key; empty when it has none.
std::wstring RegistryText(HKEY key, const wchar_t* name) {
  std::vector<BYTE> buffer(64 + sizeof(wchar_t), 0);
  for (int attempt = 0; attempt < 2; ++attempt) {
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(buffer.size() - sizeof(wchar_t));
    const LONG result = ListCalls().query_value(key, name, nullptr, &type, buffer.data(), &size);
    if (result == ERROR_SUCCESS) return type == REG_SZ ? WideText(buffer) : std::wstring();
    if (result != ERROR_MORE_DATA) return std::wstring();
    buffer.assign(size + sizeof(wchar_t), 0);
  }
  return std::wstring();
}

bool IsUsbEnumerator(std::wstring enumerator) {
  for (wchar_t& c : enumerator)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  for (const wchar_t* usb : kUsbEnumerators)
    if (enumerator == usb) return true;
  return false;
}

// The present devices with the COM-port interface that have a port name.
void AddInterfacePorts(std::vector<SerialPortInfo>* ports, std::set<std::wstring>* listed) {
  const HDEVINFO set = ListCalls().get_class_devs(&serial_win32::kComPortInterface, nullptr,
                                                  nullptr, DIGCF_DEVICEINTERFACE | DIGCF_PRESENT);
  if (set == INVALID_HANDLE_VALUE) return;
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof device;
  for (DWORD i = 0; ListCalls().enum_device_info(set, i, &device); ++i) {
    const HKEY key =
        ListCalls().open_device_key(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_QUERY_VALUE);
    if (key == INVALID_HANDLE_VALUE) continue;
    const std::wstring name = RegistryText(key, L"PortName");
    ListCalls().close_key(key);
    if (name.empty() || !listed->insert(name).second) continue;
    ports->push_back({NarrowFrom(name), NarrowFrom(DeviceText(set, &device, SPDRP_FRIENDLYNAME)),
                      IsUsbEnumerator(DeviceText(set, &device, SPDRP_ENUMERATOR_NAME))});
  }
  ListCalls().destroy_device_list(set);
}

// The ports that the serial drivers have registered, for those the devices left out (the
// system gives them no name here).
void AddRegisteredPorts(std::vector<SerialPortInfo>* ports, std::set<std::wstring>* listed) {
  HKEY key = nullptr;
  if (ListCalls().open_key(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0,
                           KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return;
  for (DWORD i = 0; i < 4096; ++i) {
    wchar_t value[256];
    DWORD value_size = 256;
    std::vector<BYTE> data(64 + sizeof(wchar_t), 0);
    DWORD data_size = static_cast<DWORD>(data.size() - sizeof(wchar_t));
    DWORD type = 0;
    const LONG result =
        ListCalls().enum_value(key, i, value, &value_size, nullptr, &type, data.data(), &data_size);
    if (result == ERROR_MORE_DATA) continue;  // no port name is that long
    if (result != ERROR_SUCCESS) break;
    const std::wstring name = type == REG_SZ ? WideText(data) : std::wstring();
    if (!name.empty() && listed->insert(name).second)
      ports->push_back({NarrowFrom(name), "", false});
  }
  ListCalls().close_key(key);
}

}  // namespace

std::vector<SerialPortInfo> ListSerialPorts() {
  std::vector<SerialPortInfo> ports;
  std::set<std::wstring> listed;
  AddInterfacePorts(&ports, &listed);
  AddRegisteredPorts(&ports, &listed);
  return ports;
}
