// The Windows serial port against a recording fake of the communications calls: Wine's
// serial layer on a pseudo-terminal refuses the modem lines (error 50), reads the parity back
// as none and does not refuse a second open, so what the port asks of a real driver is
// checked here.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/serial.h"
#include "platform/serial_win32.h"

namespace {

// One driver behind the fake calls: the device control block it holds, and every call.
struct Driver {
  DCB state{};
  std::string device;
  DWORD share = 99;
  std::vector<std::string> calls;
  std::vector<DCB> applied;
};
Driver* g_driver = nullptr;
const HANDLE kPort = reinterpret_cast<HANDLE>(0x1234);

HANDLE WINAPI FakeCreate(LPCSTR name, DWORD, DWORD share, LPSECURITY_ATTRIBUTES, DWORD, DWORD,
                         HANDLE) {
  g_driver->device = name;
  g_driver->share = share;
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
  EXPECT_TRUE(port.reported_errors().empty());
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

}  // namespace
