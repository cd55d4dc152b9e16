// The Windows serial port against a recording fake of the communications calls: Wine's
// serial layer on a pseudo-terminal refuses the modem lines (error 50), reads the parity back
// as none and does not refuse a second open, so what the port asks of a real driver is
// checked here. The port list likewise, against a fake of the device and registry calls:
// Wine lists no device with the COM-port interface, only SERIALCOMM's ports without names.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/port_help.h"
#include "platform/serial.h"
#include "platform/serial_win32.h"
#include "stcprog/download.h"
#include "stcprog/stc_texts.h"
#include "tests/support/stc_chip.h"
#include "tests/support/test_util.h"

namespace {

// The device of port n, as the tools find it from their tool folder.
std::string Device(int n) { return SerialDevice("COM" + std::to_string(n), n, ""); }

// One driver behind the fake calls: the device control block it holds, the time-outs, every
// call, and a chip on the line when one is attached. From the call numbered fail_from on
// (counted over every call after the open, the close excepted) each call fails with
// fail_error, as every call on a USB adapter that was pulled out does.
struct Driver {
  DCB state{};
  std::string device;
  DWORD share = 99;
  DWORD open_error = 0;  // the open fails with it when set
  std::vector<std::string> calls;
  std::vector<DCB> applied;
  std::vector<COMMTIMEOUTS> timeouts;
  const char* refuse = nullptr;  // "timeouts", "get" or "set": that call fails (error 31)
  bool refuse_every = false;     // ... every time, not only at the open
  // Reads: each ends with this error, as many times as given, before it reads again.
  DWORD read_error = 0;
  int read_errors = 0;
  std::string arriving;       // what the next reads find
  DWORD write_short_by = 0;   // a write that times out: this many bytes fewer written
  bool status_fails = false;  // ClearCommError fails (error 21)
  int clears = 0;
  bool chip = false;  // a well-behaved chip answers each write
  int fail_from = -1;
  DWORD fail_error = 0;
  int made = 0;                        // calls after the open, the close excepted
  std::vector<std::string> io_states;  // the engine's state at each of them, when one runs
  const stcprog::StcDownload* engine = nullptr;
};
Driver* g_driver = nullptr;
const HANDLE kPort = reinterpret_cast<HANDLE>(0x1234);

// Counts the call; true (the error set) when it fails because the device has gone.
bool Gone() {
  Driver& d = *g_driver;
  d.io_states.push_back(d.engine ? std::to_string(static_cast<int>(d.engine->state())) : "");
  if (d.fail_from < 0 || d.made++ < d.fail_from) return false;
  SetLastError(d.fail_error);
  return true;
}

bool Refused(const char* call) {
  if (!g_driver->refuse || std::string(g_driver->refuse) != call) return false;
  if (!g_driver->refuse_every) g_driver->refuse = nullptr;
  SetLastError(ERROR_GEN_FAILURE);
  return true;
}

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
BOOL WINAPI FakeTimeouts(HANDLE, LPCOMMTIMEOUTS timeouts) {
  if (Gone() || Refused("timeouts")) return FALSE;
  g_driver->timeouts.push_back(*timeouts);
  return TRUE;
}
BOOL WINAPI FakeGet(HANDLE, LPDCB dcb) {
  if (Gone() || Refused("get")) return FALSE;
  *dcb = g_driver->state;
  return TRUE;
}
BOOL WINAPI FakeSet(HANDLE, LPDCB dcb) {
  if (Gone() || Refused("set")) return FALSE;
  g_driver->state = *dcb;
  g_driver->applied.push_back(*dcb);
  g_driver->calls.push_back("SetCommState " + std::to_string(dcb->BaudRate));
  return TRUE;
}
BOOL WINAPI FakePurge(HANDLE, DWORD) {
  if (Gone()) return FALSE;
  g_driver->arriving.clear();
  return TRUE;
}
BOOL WINAPI FakeClear(HANDLE, LPDWORD errors, LPCOMSTAT) {
  if (Gone()) return FALSE;
  ++g_driver->clears;
  if (g_driver->status_fails) {
    SetLastError(ERROR_NOT_READY);
    return FALSE;
  }
  *errors = 0;
  return TRUE;
}
BOOL WINAPI FakeEscape(HANDLE, DWORD function) {
  if (Gone()) return FALSE;
  g_driver->calls.push_back(function == SETRTS   ? "SETRTS"
                            : function == CLRRTS ? "CLRRTS"
                            : function == SETDTR ? "SETDTR"
                                                 : "CLRDTR");
  return TRUE;
}
BOOL WINAPI FakeRead(HANDLE, LPVOID buffer, DWORD count, LPDWORD got, LPOVERLAPPED) {
  *got = 0;
  if (Gone()) return FALSE;
  g_driver->calls.push_back("read");
  if (g_driver->read_errors > 0) {
    --g_driver->read_errors;
    SetLastError(g_driver->read_error);
    return FALSE;
  }
  std::string& arriving = g_driver->arriving;
  *got = static_cast<DWORD>(std::min<size_t>(count, arriving.size()));
  std::memcpy(buffer, arriving.data(), *got);
  arriving.erase(0, *got);
  return TRUE;
}
BOOL WINAPI FakeWrite(HANDLE, LPCVOID buffer, DWORD count, LPDWORD written, LPOVERLAPPED) {
  *written = 0;
  if (Gone()) return FALSE;
  g_driver->calls.push_back("write");
  *written = count - std::min(count, g_driver->write_short_by);
  if (g_driver->chip) {
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    const std::vector<unsigned char> request(bytes, bytes + count);
    const std::vector<unsigned char> reply =
        count == 1 ? stc_chip::Announcement()
                   : stc_chip::Reply(static_cast<unsigned char>(stc_chip::CommandOf(request)));
    g_driver->arriving.assign(reply.begin(), reply.end());
  }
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
    driver.state.XonChar = 0x11;
    driver.state.XoffChar = 0x13;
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
  ASSERT_TRUE(port.Open(Device(12), EvenParity8(2400)));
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
    EXPECT_FALSE(port.Open(Device(3), EvenParity8(2400)));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.OpenEnding().what, c.what);
    EXPECT_NE(port.OpenEnding().detail.find("error " + std::to_string(c.error)), std::string::npos)
        << port.OpenEnding().detail;
  }
}

// A download's port is open only with its time-outs and its whole state applied: without the
// time-outs a read may never return. A check that the port is there (the voice tool's, before
// its download program sets its own rates) takes the device opened as enough.
TEST_F(FakeDriver, APortIsOpenOnlyWithEverySettingApplied) {
  for (const char* refused : {"timeouts", "get", "set"}) {
    for (CComPort::OpenRule rule :
         {CComPort::OpenRule::kEverySetting, CComPort::OpenRule::kDeviceOnly}) {
      const bool every = rule == CComPort::OpenRule::kEverySetting;
      SCOPED_TRACE(std::string(refused) + (every ? ", every setting" : ", the device only"));
      driver.calls.clear();
      driver.applied.clear();
      driver.refuse = refused;
      CComPort port(rule);
      EXPECT_EQ(port.Open(Device(3), EvenParity8(2400)), !every);
      EXPECT_EQ(port.IsOpen(), !every);
      EXPECT_EQ(port.OpenEnding().what, every ? ending::What::kPortNotOpened : ending::What::kOk);
      const std::string call = std::string(refused) == "timeouts" ? "SetCommTimeouts()"
                               : std::string(refused) == "get"    ? "GetCommState()"
                                                                  : "SetCommState()";
      EXPECT_EQ(port.OpenEnding().detail, call + " failed: error 31");
      EXPECT_TRUE(driver.applied.empty());  // nothing applied after a refusal
      if (every) {
        EXPECT_EQ(driver.calls, (std::vector<std::string>{"close"}));
      }
    }
  }
}

// Every field that a driver keeps from the last program to use the port is set: a state left
// with every flow control, NUL stripping, abort on error, error and event characters, the
// lines in handshake or toggle, is applied with all of them cleared, at the open and at the
// baud switch, the rest as asked or as the driver had it.
TEST_F(FakeDriver, TheWholeLineStateIsSet) {
  DCB& left = driver.state;
  left.fBinary = FALSE;
  left.fParity = FALSE;
  left.fOutxCtsFlow = TRUE;
  left.fOutxDsrFlow = TRUE;
  left.fDtrControl = DTR_CONTROL_HANDSHAKE;
  left.fDsrSensitivity = TRUE;
  left.fTXContinueOnXoff = TRUE;
  left.fOutX = TRUE;
  left.fInX = TRUE;
  left.fErrorChar = TRUE;
  left.fNull = TRUE;
  left.fRtsControl = RTS_CONTROL_TOGGLE;
  left.fAbortOnError = TRUE;
  left.ErrorChar = '?';
  left.EvtChar = '\n';
  left.XonChar = left.XoffChar = 0;  // a driver refuses a state where the two are equal
  left.XonLim = 2048;
  left.XoffLim = 512;
  left.EofChar = 0x1A;
  CComPort port;
  ASSERT_TRUE(port.Open(Device(3), EvenParity8(2400)));
  port.SetRts(true);
  port.SetDtr(false);
  port.Reconfigure(EvenParity8(115200));
  ASSERT_EQ(driver.applied.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "the open" : "the baud switch");
    const DCB& a = driver.applied[i];
    EXPECT_EQ(a.BaudRate, i == 0 ? 2400u : 115200u);
    EXPECT_EQ(a.Parity, EVENPARITY);
    EXPECT_EQ(a.ByteSize, 8);
    EXPECT_EQ(a.StopBits, ONESTOPBIT);
    EXPECT_TRUE(a.fBinary);
    EXPECT_TRUE(a.fParity);
    EXPECT_FALSE(a.fOutxCtsFlow);
    EXPECT_FALSE(a.fOutxDsrFlow);
    EXPECT_FALSE(a.fDsrSensitivity);
    EXPECT_FALSE(a.fTXContinueOnXoff);
    EXPECT_FALSE(a.fOutX);
    EXPECT_FALSE(a.fInX);
    EXPECT_FALSE(a.fErrorChar);
    EXPECT_FALSE(a.fNull);
    EXPECT_FALSE(a.fAbortOnError);
    EXPECT_EQ(a.ErrorChar, 0);
    EXPECT_EQ(a.EvtChar, 0);
    EXPECT_EQ(a.XonChar, 0x11);
    EXPECT_EQ(a.XoffChar, 0x13);
    EXPECT_EQ(a.XonLim, 2048);
    EXPECT_EQ(a.XoffLim, 512);
    EXPECT_EQ(a.EofChar, 0x1A);
    // Enabled at the open; at the switch the levels set since.
    EXPECT_EQ(a.fRtsControl, static_cast<DWORD>(RTS_CONTROL_ENABLE));
    EXPECT_EQ(a.fDtrControl, static_cast<DWORD>(i == 0 ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE));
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
    ASSERT_TRUE(port.Open(Device(3), EvenParity8(2400)));
    port.SetRts(!c.rts);
    port.SetDtr(!c.dtr);
    port.SetRts(c.rts);
    port.SetDtr(c.dtr);
    port.Reconfigure(EvenParity8(115200));
    const DCB& applied = driver.applied.back();
    EXPECT_EQ(applied.BaudRate, 115200u);
    EXPECT_EQ(applied.Parity, EVENPARITY);
    EXPECT_EQ(applied.fRtsControl, c.rts ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE);
    EXPECT_EQ(applied.fDtrControl, c.dtr ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE);
  }
}

// A port whose lines were never set keeps them enabled, as at the open.
TEST_F(FakeDriver, UntouchedLinesStayEnabled) {
  driver.state.fRtsControl = RTS_CONTROL_HANDSHAKE;
  CComPort port;
  ASSERT_TRUE(port.Open(Device(3), EvenParity8(2400)));
  port.Reconfigure(EvenParity8(115200));
  EXPECT_EQ(driver.applied.back().fRtsControl, static_cast<DWORD>(RTS_CONTROL_ENABLE));
  EXPECT_EQ(driver.applied.back().fDtrControl, static_cast<DWORD>(DTR_CONTROL_ENABLE));
}

// The write time-out is twice the bytes' line time at the current rate (11 bits a byte at
// 8E1: 9.2 ms at 2400 baud, rounded up to 10; 0.19 ms at 115200, to 1) plus 200 ms; the read
// time-outs stay as they were. A baud switch that the driver refused keeps the slower rate's.
TEST_F(FakeDriver, TheWriteTimeOutFollowsTheRate) {
  CComPort port;
  ASSERT_TRUE(port.Open(Device(3), EvenParity8(2400)));
  ASSERT_TRUE(port.SetReadTimeout(100));
  port.Reconfigure(EvenParity8(115200));
  ASSERT_EQ(driver.timeouts.size(), 3u);
  const auto fields = [](const COMMTIMEOUTS& t) {
    return std::vector<DWORD>{t.ReadIntervalTimeout, t.ReadTotalTimeoutMultiplier,
                              t.ReadTotalTimeoutConstant, t.WriteTotalTimeoutMultiplier,
                              t.WriteTotalTimeoutConstant};
  };
  EXPECT_EQ(fields(driver.timeouts[0]), (std::vector<DWORD>{50, 50, 50, 10, 200}));
  EXPECT_EQ(fields(driver.timeouts[1]), (std::vector<DWORD>{50, 50, 100, 10, 200}));
  EXPECT_EQ(fields(driver.timeouts[2]), (std::vector<DWORD>{50, 50, 100, 1, 200}));
  EXPECT_EQ(CComPort::WriteMsPerByte({9600, 'N', 8, 1}), 3u);  // 10 bits: 2.08 ms, rounded up

  CComPort other;
  ASSERT_TRUE(other.Open(Device(4), EvenParity8(2400)));
  driver.timeouts.clear();
  driver.refuse = "set";
  other.Reconfigure(EvenParity8(115200));
  ASSERT_TRUE(other.SetReadTimeout(50));
  EXPECT_EQ(driver.timeouts.back().WriteTotalTimeoutMultiplier, 10u);
}

// What a read or a write that fails says, and what is no failure: a read ended by a line
// error (a driver that aborts on one, the board's restart noise) is cleared and read on; a
// read that times out is checked with a status request, which fails where the device has gone
// (Wine's reads of a vanished line only time out); a write that does not finish within its
// time-out is the port failing.
TEST_F(FakeDriver, ReadsAndWritesThatFail) {
  CComPort port;
  ASSERT_TRUE(port.Open(Device(3), EvenParity8(2400)));
  unsigned char buffer[8] = {};
  const auto detail = [&] { return port.FailureEnding().detail; };

  // A line error twice, then the bytes: they arrive, each error cleared.
  driver.read_error = ERROR_OPERATION_ABORTED;
  driver.read_errors = 2;
  driver.arriving = "\x46\x01";
  driver.clears = 0;
  EXPECT_TRUE(port.Read(buffer, 2));
  EXPECT_EQ(buffer[0], 0x46);
  EXPECT_EQ(driver.clears, 2);
  // A line error that does not stop: a few tries, then silence, never a failure.
  driver.calls.clear();
  driver.read_errors = 1000;
  EXPECT_TRUE(port.Read(buffer, 1));
  EXPECT_EQ(std::count(driver.calls.begin(), driver.calls.end(), "read"), 4);
  driver.read_errors = 0;

  // A read that times out on a device that no longer answers.
  driver.status_fails = true;
  EXPECT_FALSE(port.Read(buffer, 1));
  EXPECT_EQ(port.FailureEnding().what, ending::What::kPortGone);
  EXPECT_EQ(detail(), "ClearCommError() failed: error 21 after a read that timed out");
  driver.status_fails = false;
  driver.arriving = "12345678";
  EXPECT_TRUE(port.Read(buffer, 8));  // every byte asked for: no status request

  // The errors of a device that has gone, on reads and writes.
  for (DWORD error : {ERROR_GEN_FAILURE, ERROR_BAD_COMMAND, ERROR_DEVICE_NOT_CONNECTED,
                      ERROR_ACCESS_DENIED, ERROR_INVALID_HANDLE}) {
    SCOPED_TRACE(error);
    driver.read_error = error;
    driver.read_errors = 1;
    EXPECT_FALSE(port.Read(buffer, 1));
    EXPECT_EQ(detail(), "ReadFile() failed: error " + std::to_string(error));
    driver.fail_from = driver.made = 0;
    driver.fail_error = error;
    EXPECT_FALSE(port.Write(buffer, 1));
    EXPECT_EQ(detail(), "WriteFile() failed: error " + std::to_string(error));
    driver.fail_from = -1;
  }

  // A write held up past its time-out: 141 bytes at 2400 baud get 1610 ms.
  driver.write_short_by = 1;
  unsigned char block[141] = {};
  EXPECT_FALSE(port.Write(block, sizeof block));
  EXPECT_EQ(detail(), "WriteFile() timed out: 140 of 141 bytes written within 1610 ms");
  driver.write_short_by = 0;
  EXPECT_TRUE(port.Write(block, sizeof block));
}

// The window of a download on the fake driver: no clock, no watchdog, what it was shown.
class QuietWindow : public stcprog::DownloadWindow {
 public:
  std::vector<std::string> statuses, messages;
  int quits = 0;
  void SetStatus(const std::string& text) override { statuses.push_back(text); }
  void SetProgress(int) override {}
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void StartWatchdog(unsigned) override {}
  void StopWatchdog() override {}
  bool PumpWait(unsigned) override { return false; }
  void HandlePending() override {}
  void Quit() override { ++quits; }
  bool CloseRequested() override { return false; }
  void FineTimers(bool) override {}
};

// The adapter pulled out in each state of a download: from the first call of the state on,
// every call fails with what Windows gives for a vanished USB device. The download ends
// there, after a bounded few calls (those of the write under way, then the close), with the
// message that names the port and the port-gone ending, on which the image is kept.
TEST_F(FakeDriver, AnAdapterPulledOutEndsTheDownloadInEveryState) {
  ScratchFolder scratch;
  const auto fresh = [&] {
    driver = Driver();
    driver.state.DCBlength = sizeof driver.state;
    driver.state.XonChar = 0x11;
    driver.state.XoffChar = 0x13;
    driver.chip = true;
  };
  const auto download = [&](int fail_from, DWORD error, QuietWindow* window) {
    fresh();
    driver.fail_from = fail_from;
    driver.fail_error = error;
    stcprog::Image image;
    image.bytes.assign(1000, 0x5A);
    image.last = 999;
    CComPort port;
    stcprog::StcDownload engine(&port, window);
    driver.engine = &engine;
    const ending::Ending shown = engine.Run({3, "COM3", Device(3)}, std::move(image));
    driver.engine = nullptr;
    return std::make_tuple(engine.state(), engine.port_failed(), shown.what);
  };
  // The open's own calls (a port that fails there is a port that cannot be opened).
  fresh();
  {
    CComPort port;
    ASSERT_TRUE(port.Open(Device(3), EvenParity8(2400)));
  }
  const size_t opening = driver.io_states.size();
  QuietWindow good_window;
  ASSERT_EQ(std::get<0>(download(-1, 0, &good_window)), stcprog::DownloadState::kDone);
  const std::vector<std::string> states = driver.io_states;
  std::vector<int> first;  // the first call of each state after the open
  for (size_t i = opening; i < states.size(); ++i)
    if (i == opening || states[i] != states[i - 1]) first.push_back(static_cast<int>(i));
  ASSERT_GE(first.size(), 8u);
  for (DWORD error : {ERROR_GEN_FAILURE, ERROR_ACCESS_DENIED}) {
    for (int at : first) {
      SCOPED_TRACE("error " + std::to_string(error) + " from call " + std::to_string(at) +
                   ", state " + states[at]);
      QuietWindow window;
      const auto [state, failed, shown] = download(at, error, &window);
      EXPECT_TRUE(failed);
      EXPECT_EQ(std::to_string(static_cast<int>(state)), states[at]);
      EXPECT_LE(driver.made - at, 4);  // the write under way: its clear, purge and write
      EXPECT_EQ(driver.calls.back(), "close");
      EXPECT_EQ(window.messages,
                (std::vector<std::string>{"串口 COM3 断开了（USB 线被拔出？），请插好后重新下载"}));
      EXPECT_EQ(window.statuses.back(), stcprog::kPortGoneStatus);
      EXPECT_EQ(window.quits, 1);
      EXPECT_EQ(shown, ending::What::kPortGone);  // not the missing board's: the image is kept
    }
  }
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
  std::vector<FakeDevice> devices;        // with the COM-port interface
  std::vector<FakeDevice> class_devices;  // of the Ports class
  bool no_serialcomm = false;
  std::vector<std::pair<std::wstring, std::wstring>> serialcomm;  // value name, port
  std::vector<std::pair<GUID, DWORD>> asked;                      // each list: class, flags
  std::wstring opened_key;
  int open_lists = 0;
  int open_keys = 0;
};
FakePc* g_pc = nullptr;
const HDEVINFO kInterfaceList = reinterpret_cast<HDEVINFO>(0x5000);
const HDEVINFO kClassList = reinterpret_cast<HDEVINFO>(0x6000);
const HKEY kSerialComm = reinterpret_cast<HKEY>(0x9000);
constexpr DWORD kInClass = 0x1000;  // a device of the class list: its DevInst has this bit

const FakeDevice& DeviceOf(DWORD dev_inst) {
  return dev_inst & kInClass ? g_pc->class_devices.at(dev_inst & ~kInClass)
                             : g_pc->devices.at(dev_inst);
}
HKEY DeviceKey(DWORD dev_inst) {
  return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x10000 + dev_inst));
}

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
  g_pc->asked.emplace_back(*guid, flags);
  if (g_pc->no_device_list) return INVALID_HANDLE_VALUE;
  ++g_pc->open_lists;
  return IsEqualGUID(*guid, serial_win32::kPortsClass) ? kClassList : kInterfaceList;
}
BOOL WINAPI FakeEnumDevice(HDEVINFO set, DWORD i, PSP_DEVINFO_DATA device) {
  EXPECT_TRUE(set == kInterfaceList || set == kClassList);
  EXPECT_EQ(device->cbSize, sizeof(SP_DEVINFO_DATA));
  const bool in_class = set == kClassList;
  if (i >= (in_class ? g_pc->class_devices : g_pc->devices).size()) {
    SetLastError(ERROR_NO_MORE_ITEMS);
    return FALSE;
  }
  device->DevInst = in_class ? i | kInClass : i;
  return TRUE;
}
BOOL WINAPI FakeProperty(HDEVINFO, PSP_DEVINFO_DATA device, DWORD property, PDWORD type,
                         PBYTE buffer, DWORD size, PDWORD needed) {
  const FakeDevice& d = DeviceOf(device->DevInst);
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
  if (!DeviceOf(device->DevInst).has_key) return static_cast<HKEY>(INVALID_HANDLE_VALUE);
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
  const DWORD dev_inst = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(key) - 0x10000);
  const std::wstring& port = DeviceOf(dev_inst).port_name;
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
  ASSERT_EQ(pc.asked.size(), 2u);
  EXPECT_TRUE(IsEqualGUID(pc.asked[0].first, serial_win32::kComPortInterface));
  EXPECT_EQ(pc.asked[0].second, static_cast<DWORD>(DIGCF_DEVICEINTERFACE | DIGCF_PRESENT));
  EXPECT_EQ(pc.opened_key, L"HARDWARE\\DEVICEMAP\\SERIALCOMM");
  EXPECT_EQ(pc.open_lists, 0);  // every list and key is given back
  EXPECT_EQ(pc.open_keys, 0);
}

// A CDC board under Windows 7's usbser.sys registers no COM-port interface: it is in the Ports
// class (with the printer port and the ports the interface already named) and in SERIALCOMM.
// It is named and counted as USB from the class, each port once; a printer port is no serial
// port, and a class device without a COMn name neither.
TEST_F(FakePcPorts, TheClassNamesPortsThatHaveNoInterface) {
  pc.devices = {{L"COM1", L"通信端口 (COM1)", L"ACPI"}};
  pc.class_devices = {
      {L"COM1", L"通信端口 (COM1)", L"ACPI"},
      {L"LPT1", L"打印机端口 (LPT1)", L"ACPI"},
      {L"COM7", L"USB 串行设备 (COM7)", L"USB"},
      {L"", L"no port name", L"USB"},
      {L"COM", L"no number", L"USB"},
      {L"COM9", L"no key", L"USB", false},
  };
  pc.serialcomm = {{L"\\Device\\Serial0", L"COM1"}, {L"\\Device\\USBSER000", L"COM7"}};
  EXPECT_EQ(Listed(),
            (std::vector<std::string>{"COM1|通信端口 (COM1)|-", "COM7|USB 串行设备 (COM7)|usb"}));
  ASSERT_EQ(pc.asked.size(), 2u);
  EXPECT_TRUE(IsEqualGUID(pc.asked[1].first, serial_win32::kPortsClass));
  EXPECT_EQ(pc.asked[1].second, static_cast<DWORD>(DIGCF_PRESENT));  // devices, not interfaces
  EXPECT_EQ(pc.open_lists, 0);
  EXPECT_EQ(pc.open_keys, 0);
  // The one USB adapter is the board's: the port help after a port message says so.
  const std::string help = WithPortHelp("", "COM3", ListSerialPorts());
  EXPECT_NE(help.find("只有一个 USB 串口：COM7，板子可能在这个端口上"), std::string::npos) << help;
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
