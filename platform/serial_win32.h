// The communications calls of the Windows serial port, as a table that the tests can replace
// with a recording fake: Wine's serial layer on a pseudo-terminal refuses the modem lines and
// reads the parity back as none, so what the port asks of a real driver is checked there.
#ifndef LUMO_PLATFORM_SERIAL_WIN32_H_
#define LUMO_PLATFORM_SERIAL_WIN32_H_

#include <windows.h>
// setupapi.h after windows.h, which it needs.
#include <setupapi.h>

namespace serial_win32 {

struct CommCalls {
  HANDLE(WINAPI* create_file)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
  BOOL(WINAPI* set_timeouts)(HANDLE, LPCOMMTIMEOUTS);
  BOOL(WINAPI* get_state)(HANDLE, LPDCB);
  BOOL(WINAPI* set_state)(HANDLE, LPDCB);
  BOOL(WINAPI* purge)(HANDLE, DWORD);
  BOOL(WINAPI* clear_error)(HANDLE, LPDWORD, LPCOMSTAT);
  BOOL(WINAPI* escape)(HANDLE, DWORD);
  BOOL(WINAPI* read)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
  BOOL(WINAPI* write)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
  BOOL(WINAPI* close)(HANDLE);
};

// The calls in use: the system's unless a test has put others in place.
CommCalls& Calls();

// The device and registry calls of the port list, as a table for the same reason: Wine lists
// no device with the COM-port interface nor any of the Ports class (only the ports of
// SERIALCOMM, without names), so what the list makes of a real PC's adapters is checked
// through a fake.
struct PortListCalls {
  HDEVINFO(WINAPI* get_class_devs)(const GUID*, PCWSTR, HWND, DWORD);
  BOOL(WINAPI* enum_device_info)(HDEVINFO, DWORD, PSP_DEVINFO_DATA);
  BOOL(WINAPI* get_device_property)
  (HDEVINFO, PSP_DEVINFO_DATA, DWORD, PDWORD, PBYTE, DWORD, PDWORD);
  HKEY(WINAPI* open_device_key)(HDEVINFO, PSP_DEVINFO_DATA, DWORD, DWORD, DWORD, REGSAM);
  BOOL(WINAPI* destroy_device_list)(HDEVINFO);
  LONG(WINAPI* open_key)(HKEY, LPCWSTR, DWORD, REGSAM, PHKEY);
  LONG(WINAPI* query_value)(HKEY, LPCWSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
  LONG(WINAPI* enum_value)(HKEY, DWORD, LPWSTR, LPDWORD, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
  LONG(WINAPI* close_key)(HKEY);
};

// The COM-port device interface class (GUID_DEVINTERFACE_COMPORT).
inline constexpr GUID kComPortInterface = {
    0x86E0D1E0, 0x8089, 0x11D0, {0x9C, 0xE4, 0x08, 0x00, 0x3E, 0x30, 0x1F, 0x73}};

// The Ports device class (GUID_DEVCLASS_PORTS): serial ports, and printer ports too. It holds
// the ports whose driver registers no COM-port interface (Windows 7's usbser.sys for CDC
// boards, some makers' drivers).
inline constexpr GUID kPortsClass = {
    0x4D36E978, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

PortListCalls& ListCalls();

}  // namespace serial_win32

#endif  // LUMO_PLATFORM_SERIAL_WIN32_H_
