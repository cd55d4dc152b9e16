// Windows side of the serial port: the communications API on "\\.\COM<n>", opened without
// sharing, synchronous. The PC's serial ports, for the port help, come from the devices with
// the COM-port interface and those of the Ports class (SetupAPI), and the SERIALCOMM key of
// the registry.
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

std::string SettingsText(const LineSettings& line) {
  char text[96];
  std::snprintf(text, sizeof text, "baud=%d parity=%c data=%d stop=%d", line.baud, line.parity,
                line.data_bits, line.stop_bits);
  return text;
}

// The time-outs of the port's reads (serial.h's kRead*) and writes.
COMMTIMEOUTS Timeouts(unsigned read_constant_ms, unsigned write_ms_per_byte) {
  return {kReadIntervalMs, kReadPerByteMs, read_constant_ms, write_ms_per_byte,
          CComPort::kWriteConstantMs};
}

constexpr DWORD kPurgeAll = PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR;

// Reads and writes cut short by a line error, cleared and taken up again, before the call
// counts as returning what it has.
constexpr int kLineErrorRetries = 3;

// The call ended by a line error: a driver set to abort on one (fAbortOnError, which the open
// clears, though a driver may keep to it) ends the call with this error until the error is
// cleared. The board's restart noise during the sync makes framing and parity errors.
bool LineError(DWORD error) { return error == ERROR_OPERATION_ABORTED; }

// Every field of the line state that the driver keeps from the last program that used the
// port, set as the download needs it: binary, parity checked when there is parity, no flow
// control of any kind, no NUL stripping, no abort on a line error, no error or event
// characters, each modem line enabled unless a level has been set since the open (then that
// level), never handshake or toggle. XON and XOFF keep their usual characters (unused without
// XON/XOFF, but a driver refuses a state where the two are equal); the flow thresholds and the
// end-of-file character, unused here, stay the driver's.
void SetWholeState(DCB* dcb, char parity, int rts, int dtr) {
  dcb->fBinary = TRUE;
  dcb->fParity = parity != 'N' && parity != 'n';
  dcb->fOutxCtsFlow = FALSE;
  dcb->fOutxDsrFlow = FALSE;
  dcb->fDtrControl = dtr == 0 ? DTR_CONTROL_DISABLE : DTR_CONTROL_ENABLE;
  dcb->fDsrSensitivity = FALSE;
  dcb->fTXContinueOnXoff = FALSE;
  dcb->fOutX = FALSE;
  dcb->fInX = FALSE;
  dcb->fErrorChar = FALSE;
  dcb->fNull = FALSE;
  dcb->fRtsControl = rts == 0 ? RTS_CONTROL_DISABLE : RTS_CONTROL_ENABLE;
  dcb->fAbortOnError = FALSE;
  dcb->fDummy2 = 0;
  dcb->wReserved = 0;
  dcb->XonChar = 0x11;
  dcb->XoffChar = 0x13;
  dcb->ErrorChar = 0;
  dcb->EvtChar = 0;
}

std::string CallFailed(const char* call, DWORD error) {
  return std::string(call) + " failed: error " + std::to_string(error);
}

}  // namespace

std::string SerialDevice(const std::string& name, int, const std::string&) {
  return "\\\\.\\" + name;
}

CComPort::~CComPort() { Close(); }

void CComPort::ReportError(const char* call) {
  const std::string what = CallFailed(call, GetLastError());
  runlog::Note("serial: " + what);
  if (open_ending_.detail.empty()) open_ending_.detail = what;
}

void CComPort::Fail(const std::string& what) {
  failure_ = ending::Of(ending::What::kPortGone);
  failure_.detail = what;
}

bool CComPort::Open(const std::string& device, const LineSettings& line) {
  Close();
  open_ending_ = ending::Ending();
  HANDLE h = Calls().create_file(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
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
  failure_ = ending::Of(ending::What::kPortGone);

  read_constant_ms_ = kReadConstantMs;
  write_ms_per_byte_ = WriteMsPerByte(line);
  COMMTIMEOUTS timeouts = Timeouts(read_constant_ms_, write_ms_per_byte_);
  DCB settings{};
  settings.DCBlength = sizeof settings;
  const std::string text = SettingsText(line);
  bool applied = false;
  if (!Calls().set_timeouts(h, &timeouts)) {
    ReportError("SetCommTimeouts()");
  } else if (!Calls().get_state(h, &settings)) {
    ReportError("GetCommState()");
  } else if (!BuildCommDCBA(text.c_str(), &settings)) {
    ReportError("BuildCommDCB()");
  } else {
    SetWholeState(&settings, line.parity, rts_, dtr_);
    if (!Calls().set_state(h, &settings))
      ReportError("SetCommState()");
    else
      applied = true;
  }
  if (!applied && rule_ == OpenRule::kEverySetting) {
    // Without its time-outs a read may never return, and a state half set may strip bytes or
    // wait for a line the board never raises: no port to download through.
    const std::string refused = open_ending_.detail;
    Close();
    open_ending_ = ending::Of(ending::What::kPortNotOpened);
    open_ending_.detail = refused;
    return false;
  }
  Calls().purge(h, kPurgeAll);
  return true;
}

bool CComPort::SetReadTimeout(unsigned constant_ms) {
  read_constant_ms_ = constant_ms;
  COMMTIMEOUTS timeouts = Timeouts(constant_ms, write_ms_per_byte_);
  return Calls().set_timeouts(Handle(handle_), &timeouts) != 0;
}

void CComPort::Reconfigure(const LineSettings& line) {
  DCB settings{};
  settings.DCBlength = sizeof settings;
  if (!Calls().get_state(Handle(handle_), &settings)) return;
  const std::string text = SettingsText(line);
  if (!BuildCommDCBA(text.c_str(), &settings)) {
    ReportError("BuildCommDCB()");
    return;
  }
  // The block read back holds the line modes set at the open (enabled), which the levels set
  // since do not change; applied as they are, they would raise the lines again and restart a
  // board whose power follows them. They are made the levels last set.
  SetWholeState(&settings, line.parity, rts_, dtr_);
  if (!Calls().set_state(Handle(handle_), &settings)) {
    // The rate may not have changed: the write time-out stays the one for the slower rate.
    ReportError("SetCommState()");
    return;
  }
  write_ms_per_byte_ = WriteMsPerByte(line);
  COMMTIMEOUTS timeouts = Timeouts(read_constant_ms_, write_ms_per_byte_);
  if (!Calls().set_timeouts(Handle(handle_), &timeouts)) ReportError("SetCommTimeouts()");
}

bool CComPort::Read(unsigned char* buffer, size_t count) {
  if (handle_ == -1) {
    Fail("ReadFile(): the port is not open");
    return false;
  }
  const HANDLE h = Handle(handle_);
  size_t total = 0;
  for (int attempt = 0;; ++attempt) {
    DWORD got = 0;
    const BOOL read =
        Calls().read(h, buffer + total, static_cast<DWORD>(count - total), &got, nullptr);
    total += got <= count - total ? got : 0;
    if (read) break;
    const DWORD error = GetLastError();
    if (!LineError(error)) {
      Fail(CallFailed("ReadFile()", error));
      return false;
    }
    DWORD errors = 0;
    COMSTAT status;
    if (!Calls().clear_error(h, &errors, &status)) {
      Fail(CallFailed("ClearCommError()", GetLastError()) + " after a read ended by a line error");
      return false;
    }
    if (attempt == kLineErrorRetries || total == count) return true;
  }
  if (total == count) return true;
  // A read that timed out. Some drivers, and Wine, let the reads of a port whose device has
  // gone time out with nothing instead of failing; the status request fails there.
  DWORD errors = 0;
  COMSTAT status;
  if (!Calls().clear_error(h, &errors, &status)) {
    Fail(CallFailed("ClearCommError()", GetLastError()) + " after a read that timed out");
    return false;
  }
  return true;
}

bool CComPort::Write(const unsigned char* buffer, size_t count) {
  if (handle_ == -1) {
    Fail("WriteFile(): the port is not open");
    return false;
  }
  const HANDLE h = Handle(handle_);
  DWORD errors = 0;
  COMSTAT status;
  Calls().clear_error(h, &errors, &status);
  // Whatever arrived before this request is dropped before it goes out, not after: a board
  // answers as soon as the request has crossed the line, and a purge after the write would
  // race that answer (and, where a driver finishes the write with the bytes still in its
  // transmit buffer, throw the request itself away).
  Calls().purge(h, PURGE_RXABORT | PURGE_RXCLEAR);
  size_t done = 0;
  for (int attempt = 0; done < count; ++attempt) {
    DWORD written = 0;
    const BOOL wrote =
        Calls().write(h, buffer + done, static_cast<DWORD>(count - done), &written, nullptr);
    done += written <= count - done ? written : 0;
    if (wrote) break;
    const DWORD error = GetLastError();
    if (!LineError(error) || attempt == kLineErrorRetries) {
      Fail(CallFailed("WriteFile()", error));
      return false;
    }
    Calls().clear_error(h, &errors, &status);
  }
  if (done < count) {
    // The bytes did not go out within twice their line time: the line is held up (a driver
    // that waits for a modem line, an adapter that no longer sends).
    Fail("WriteFile() timed out: " + std::to_string(done) + " of " + std::to_string(count) +
         " bytes written within " + std::to_string(write_ms_per_byte_ * count + kWriteConstantMs) +
         " ms");
    return false;
  }
  return true;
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

// "COM" and digits, in any case: the name of a serial port (the Ports class also holds the
// printer ports, LPT1 and the like).
bool IsComPortName(const std::wstring& name) {
  if (name.size() < 4 || name.size() > 7) return false;
  for (size_t i = 0; i < 3; ++i)
    if ((name[i] | 0x20) != L"com"[i]) return false;
  for (size_t i = 3; i < name.size(); ++i)
    if (name[i] < L'0' || name[i] > L'9') return false;
  return true;
}

// The present devices of a device set (an interface or a class, by flags) whose hardware key
// has a port name (with com_only, a COMn name): its name, the system's name for it and whether
// USB or an adapter maker's bus enumerates it. A port already listed is left out.
void AddDevicePorts(const GUID& set_of, DWORD flags, bool com_only,
                    std::vector<SerialPortInfo>* ports, std::set<std::wstring>* listed) {
  const HDEVINFO set = ListCalls().get_class_devs(&set_of, nullptr, nullptr, flags);
  if (set == INVALID_HANDLE_VALUE) return;
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof device;
  for (DWORD i = 0; ListCalls().enum_device_info(set, i, &device); ++i) {
    const HKEY key =
        ListCalls().open_device_key(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_QUERY_VALUE);
    if (key == INVALID_HANDLE_VALUE) continue;
    const std::wstring name = RegistryText(key, L"PortName");
    ListCalls().close_key(key);
    if (name.empty() || (com_only && !IsComPortName(name))) continue;
    if (!listed->insert(name).second) continue;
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
  AddDevicePorts(serial_win32::kComPortInterface, DIGCF_DEVICEINTERFACE | DIGCF_PRESENT, false,
                 &ports, &listed);
  // The Ports class holds the printer ports as well: only its COMn ports.
  AddDevicePorts(serial_win32::kPortsClass, DIGCF_PRESENT, true, &ports, &listed);
  AddRegisteredPorts(&ports, &listed);
  return ports;
}
