// The Windows serial port against a recording fake of the communications calls: Wine's
// serial layer on a pseudo-terminal refuses the modem lines (error 50), reads the parity back
// as none and does not refuse a second open, so what the port asks of a real driver is
// checked here. The port list likewise, against a fake of the device and registry calls:
// Wine lists no device with the COM-port interface, only SERIALCOMM's ports without names.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "platform/serial.h"
#include "platform/serial_win32.h"

namespace {

// One driver behind the fake calls: the device control block it holds, and every call.
struct Driver {
  DCB state{};
  std::string device;
  DWORD share = 99;
  DWORD open_error = 0;  // the open fails with it when set
  std::vector<std::string> calls;
  std::vector<DCB> applied;
};
Driver* g_driver = nullptr;
const HANDLE kPort = reinterpret_cast<HANDLE>(0x1234);

HANDLE WINAPI FakeCreate(LPCSTR name, DWORD, DWORD share, LPSECURITY_ATTRIBUTES, DWORD, DWORD,
                         HANDLE) {
  g_driver->device = name;
  g_driver->share = share;
  if (g_driver->open_error != 0) {
    SetLastError(g_driver->open_error);
    return INVALID_HANDLE_VALUE;
  }
  return kPort;
}
BOOL WINAPI FakeTimeouts(HANDLE, LPCOMMTIMEOUTS) { return TRUE; }
BOOL WINAPI FakeGet(HANDLE, LPDCB dcb) {
  *dcb = g_driver->state;
  return TRUE;
}
BOOL WINAPI FakeSet(HANDLE, LPDCB dcb) {
  g_driver->state = *dcb;
  g_driver->applied.push_back(*dcb);
  g_driver->calls.push_back("SetCommState " + std::to_string(dcb->BaudRate));
  return TRUE;
}
BOOL WINAPI FakePurge(HANDLE, DWORD) { return TRUE; }
BOOL WINAPI FakeClear(HANDLE, LPDWORD errors, LPCOMSTAT) {
  *errors = 0;
  return TRUE;
}
BOOL WINAPI FakeEscape(HANDLE, DWORD function) {
  g_driver->calls.push_back(function == SETRTS   ? "SETRTS"
                            : function == CLRRTS ? "CLRRTS"
                            : function == SETDTR ? "SETDTR"
                                                 : "CLRDTR");
  return TRUE;
}
BOOL WINAPI FakeRead(HANDLE, LPVOID, DWORD, LPDWORD got, LPOVERLAPPED) {
  *got = 0;
  return TRUE;
}
BOOL WINAPI FakeWrite(HANDLE, LPCVOID, DWORD count, LPDWORD written, LPOVERLAPPED) {
  *written = count;
  return TRUE;
}
BOOL WINAPI FakeClose(HANDLE) {
  g_driver->calls.push_back("close");
  return TRUE;
}

class FakeDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    g_driver = &driver;
    driver.state.DCBlength = sizeof driver.state;
    // What a driver holds before the open: both lines enabled.
    driver.state.fDtrControl = DTR_CONTROL_ENABLE;
    driver.state.fRtsControl = RTS_CONTROL_ENABLE;
    saved = serial_win32::Calls();
    serial_win32::Calls() = {FakeCreate, FakeTimeouts, FakeGet,  FakeSet,   FakePurge,
                             FakeClear,  FakeEscape,   FakeRead, FakeWrite, FakeClose};
  }
  void TearDown() override {
    serial_win32::Calls() = saved;
    g_driver = nullptr;
  }
  Driver driver;
  serial_win32::CommCalls saved{};
};

// The open asks for the device alone, as the line the board needs, even parity.
TEST_F(FakeDriver, OpenAsksForTheDeviceAlone) {
  CComPort port;
  ASSERT_TRUE(port.Open(12, 2400, 'E', 8, 1));
  EXPECT_EQ(driver.device, "\\\\.\\COM12");
  EXPECT_EQ(driver.share, 0u);  // no sharing: a port another program holds does not open
  ASSERT_EQ(driver.applied.size(), 1u);
  EXPECT_EQ(driver.applied[0].BaudRate, 2400u);
  EXPECT_EQ(driver.applied[0].Parity, EVENPARITY);
  EXPECT_EQ(driver.applied[0].ByteSize, 8);
  EXPECT_EQ(port.OpenEnding().what, ending::What::kOk);
  EXPECT_EQ(port.OpenEnding().detail, "");  // every setting applied
}

// A port that cannot be opened says why, where Windows tells: opened without sharing, another
// program's open shows as access denied; a port that is not there as a file not found. Wine
// gives neither for a port of a pseudo-terminal that another program holds.
TEST_F(FakeDriver, AFailedOpenSaysWhy) {
  const struct {
    DWORD error;
    ending::What what;
  } cases[] = {
      {ERROR_ACCESS_DENIED, ending::What::kPortTaken},
      {ERROR_FILE_NOT_FOUND, ending::What::kPortMissing},
      {ERROR_PATH_NOT_FOUND, ending::What::kPortMissing},
      {ERROR_GEN_FAILURE, ending::What::kPortNotOpened},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    driver.open_error = c.error;
    CComPort port;
    EXPECT_FALSE(port.Open(3, 2400, 'E', 8, 1));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.OpenEnding().what, c.what);
    EXPECT_NE(port.OpenEnding().detail.find("error " + std::to_string(c.error)), std::string::npos)
        << port.OpenEnding().detail;
  }
}

// The baud switch keeps the line levels that the restart sequence set: a board whose power
// follows DTR is not restarted by it.
TEST_F(FakeDriver, TheBaudSwitchKeepsTheLineLevels) {
  const struct {
    const char* label;
    bool rts, dtr;
  } cases[] = {{"RTS up, DTR down (the download's sequence)", true, false},
               {"both down", false, false},
               {"both up", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CComPort port;
    ASSERT_TRUE(port.Open(3, 2400, 'E', 8, 1));
    port.SetRts(!c.rts);
    port.SetDtr(!c.dtr);
    port.SetRts(c.rts);
    port.SetDtr(c.dtr);
    port.Reconfigure(115200, 'E', 8, 1);
    const DCB& applied = driver.applied.back();
    EXPECT_EQ(applied.BaudRate, 115200u);
    EXPECT_EQ(applied.Parity, EVENPARITY);
    EXPECT_EQ(applied.fRtsControl, c.rts ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE);
    EXPECT_EQ(applied.fDtrControl, c.dtr ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE);
  }
}

// A port whose lines were never set keeps the modes it was opened with.
TEST_F(FakeDriver, UntouchedLinesKeepTheirModes) {
  CComPort port;
  ASSERT_TRUE(port.Open(3, 2400, 'E', 8, 1));
  const DCB opened = driver.applied.back();
  port.Reconfigure(115200, 'E', 8, 1);
  EXPECT_EQ(driver.applied.back().fRtsControl, opened.fRtsControl);
  EXPECT_EQ(driver.applied.back().fDtrControl, opened.fDtrControl);
}

// ---- the port list

// A PC's serial devices and SERIALCOMM, behind the fake calls, and what was asked of them.
struct FakeDevice {
  std::wstring port_name;  // empty: the key has no PortName
  std::wstring friendly;   // empty: no friendly name
  std::wstring enumerator;
  bool has_key = true;
};
struct FakePc {
  bool no_device_list = false;
  std::vector<FakeDevice> devices;
  bool no_serialcomm = false;
  std::vector<std::pair<std::wstring, std::wstring>> serialcomm;  // value name, port
  GUID asked_class{};
  DWORD asked_flags = 0;
  std::wstring opened_key;
  int open_lists = 0;
  int open_keys = 0;
};
FakePc* g_pc = nullptr;
const HDEVINFO kDeviceList = reinterpret_cast<HDEVINFO>(0x5000);
const HKEY kSerialComm = reinterpret_cast<HKEY>(0x9000);

HKEY DeviceKey(DWORD i) { return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x100 + i)); }

// Copies the text with its NUL into a buffer of size bytes, as the registry does: false
// (and the size needed) when it does not fit.
bool CopyOut(const std::wstring& text, BYTE* buffer, DWORD size, DWORD* needed) {
  const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
  *needed = bytes;
  if (size < bytes) return false;
  std::memcpy(buffer, text.c_str(), bytes);
  return true;
}

HDEVINFO WINAPI FakeClassDevs(const GUID* guid, PCWSTR, HWND, DWORD flags) {
  g_pc->asked_class = *guid;
  g_pc->asked_flags = flags;
  if (g_pc->no_device_list) return INVALID_HANDLE_VALUE;
  ++g_pc->open_lists;
  return kDeviceList;
}
BOOL WINAPI FakeEnumDevice(HDEVINFO set, DWORD i, PSP_DEVINFO_DATA device) {
  EXPECT_EQ(set, kDeviceList);
  EXPECT_EQ(device->cbSize, sizeof(SP_DEVINFO_DATA));
  if (i >= g_pc->devices.size()) {
    SetLastError(ERROR_NO_MORE_ITEMS);
    return FALSE;
  }
  device->DevInst = i;
  return TRUE;
}
BOOL WINAPI FakeProperty(HDEVINFO, PSP_DEVINFO_DATA device, DWORD property, PDWORD type,
                         PBYTE buffer, DWORD size, PDWORD needed) {
  const FakeDevice& d = g_pc->devices.at(device->DevInst);
  const std::wstring& text = property == SPDRP_FRIENDLYNAME      ? d.friendly
                             : property == SPDRP_ENUMERATOR_NAME ? d.enumerator
                                                                 : std::wstring();
  DWORD ignored = 0;
  if (!needed) needed = &ignored;
  *needed = 0;
  if (text.empty()) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  if (!CopyOut(text, buffer, size, needed)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  *type = REG_SZ;
  return TRUE;
}
HKEY WINAPI FakeDeviceKey(HDEVINFO, PSP_DEVINFO_DATA device, DWORD scope, DWORD, DWORD kind,
                          REGSAM) {
  EXPECT_EQ(scope, static_cast<DWORD>(DICS_FLAG_GLOBAL));
  EXPECT_EQ(kind, static_cast<DWORD>(DIREG_DEV));  // the hardware key, where PortName is
  if (!g_pc->devices.at(device->DevInst).has_key) return static_cast<HKEY>(INVALID_HANDLE_VALUE);
  ++g_pc->open_keys;
  return DeviceKey(device->DevInst);
}
BOOL WINAPI FakeDestroy(HDEVINFO) {
  --g_pc->open_lists;
  return TRUE;
}
LONG WINAPI FakeOpenKey(HKEY root, LPCWSTR path, DWORD, REGSAM, PHKEY key) {
  EXPECT_EQ(root, HKEY_LOCAL_MACHINE);
  g_pc->opened_key = path;
  if (g_pc->no_serialcomm) return ERROR_FILE_NOT_FOUND;
  ++g_pc->open_keys;
  *key = kSerialComm;
  return ERROR_SUCCESS;
}
LONG WINAPI FakeQuery(HKEY key, LPCWSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  const DWORD i = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(key) - 0x100);
  const std::wstring& port = g_pc->devices.at(i).port_name;
  if (std::wstring(name) != L"PortName" || port.empty()) return ERROR_FILE_NOT_FOUND;
  *type = REG_SZ;
  return CopyOut(port, data, *size, size) ? ERROR_SUCCESS : ERROR_MORE_DATA;
}
LONG WINAPI FakeEnumValue(HKEY key, DWORD i, LPWSTR name, LPDWORD name_size, LPDWORD, LPDWORD type,
                          LPBYTE data, LPDWORD data_size) {
  EXPECT_EQ(key, kSerialComm);
  if (i >= g_pc->serialcomm.size()) return ERROR_NO_MORE_ITEMS;
  const auto& [value, port] = g_pc->serialcomm[i];
  if (value.size() + 1 > *name_size) return ERROR_MORE_DATA;
  std::wmemcpy(name, value.c_str(), value.size() + 1);
  *name_size = static_cast<DWORD>(value.size());
  *type = REG_SZ;
  return CopyOut(port, data, *data_size, data_size) ? ERROR_SUCCESS : ERROR_MORE_DATA;
}
LONG WINAPI FakeCloseKey(HKEY) {
  --g_pc->open_keys;
  return ERROR_SUCCESS;
}

class FakePcPorts : public ::testing::Test {
 protected:
  void SetUp() override {
    g_pc = &pc;
    saved = serial_win32::ListCalls();
    serial_win32::ListCalls() = {FakeClassDevs, FakeEnumDevice, FakeProperty,
                                 FakeDeviceKey, FakeDestroy,    FakeOpenKey,
                                 FakeQuery,     FakeEnumValue,  FakeCloseKey};
  }
  void TearDown() override {
    serial_win32::ListCalls() = saved;
    g_pc = nullptr;
  }
  // The list as "name|description|usb" lines, in the order given.
  static std::vector<std::string> Listed() {
    std::vector<std::string> lines;
    for (const SerialPortInfo& port : ListSerialPorts())
      lines.push_back(port.name + "|" + port.description + "|" + (port.usb ? "usb" : "-"));
    return lines;
  }
  FakePc pc;
  serial_win32::PortListCalls saved{};
};

// A school PC: the board's CH340 adapter, the mainboard's port, a Bluetooth link and an FTDI
// adapter on its maker's bus; a device without a key or a port name is no port; SERIALCOMM
// adds the ports no device shows, each once. Names come in GBK whatever the system's code page.
TEST_F(FakePcPorts, DevicesWithTheirNamesThenTheRegisteredRest) {
  const std::wstring long_name(300, L'x');  // past the first buffer: read again
  pc.devices = {
      {L"COM4", L"USB-SERIAL CH340 (COM4)", L"USB"},
      {L"COM1", L"通信端口 (COM1)", L"ACPI"},
      {L"COM6", L"Standard Serial over Bluetooth link (COM6)", L"BTHENUM"},
      {L"COM8", long_name, L"FtdiBus"},
      {L"COM9", L"no key", L"USB", false},
      {L"", L"no port name", L"USB"},
  };
  pc.serialcomm = {{L"\\Device\\Serial0", L"COM1"},
                   {L"\\Device\\VCP0", L"COM8"},
                   {L"\\Device\\com0com10", L"COM20"}};
  EXPECT_EQ(Listed(), (std::vector<std::string>{
                          "COM4|USB-SERIAL CH340 (COM4)|usb",
                          "COM1|通信端口 (COM1)|-",
                          "COM6|Standard Serial over Bluetooth link (COM6)|-",
                          "COM8|" + std::string(300, 'x') + "|usb",
                          "COM20||-",
                      }));
  EXPECT_TRUE(IsEqualGUID(pc.asked_class, serial_win32::kComPortInterface));
  EXPECT_EQ(pc.asked_flags, static_cast<DWORD>(DIGCF_DEVICEINTERFACE | DIGCF_PRESENT));
  EXPECT_EQ(pc.opened_key, L"HARDWARE\\DEVICEMAP\\SERIALCOMM");
  EXPECT_EQ(pc.open_lists, 0);  // every list and key is given back
  EXPECT_EQ(pc.open_keys, 0);
}

// Where the system lists no device (as Wine does) SERIALCOMM's ports are all there is; with
// neither, no port.
TEST_F(FakePcPorts, WithoutDevicesTheRegisteredPorts) {
  const struct {
    const char* label;
    bool no_device_list;
    bool no_serialcomm;
    std::vector<std::string> listed;
  } cases[] = {
      {"an empty device list", false, false, {"COM1||-", "COM3||-"}},
      {"no device list", true, false, {"COM1||-", "COM3||-"}},
      {"neither", true, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    pc = FakePc();
    pc.no_device_list = c.no_device_list;
    pc.no_serialcomm = c.no_serialcomm;
    pc.serialcomm = {{L"\\Device\\Serial0", L"COM1"}, {L"\\Device\\Serial2", L"COM3"}};
    EXPECT_EQ(Listed(), c.listed);
    EXPECT_EQ(pc.open_lists, 0);
    EXPECT_EQ(pc.open_keys, 0);
  }
}

}  // namespace
