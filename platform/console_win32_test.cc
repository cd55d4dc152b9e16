// The console tools' own texts on a real console and on a pipe. Wine gives a test program
// pipes, never a console, so the console is a recording fake of its two calls.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/console_win32.h"
#include "platform/host.h"
#include "tests/support/test_util.h"

namespace {

bool g_is_console = false;
std::wstring g_written;

BOOL WINAPI FakeMode(HANDLE, LPDWORD mode) {
  *mode = ENABLE_PROCESSED_OUTPUT;
  return g_is_console;
}
BOOL WINAPI FakeWrite(HANDLE, const VOID* text, DWORD count, LPDWORD written, LPVOID) {
  g_written.append(static_cast<const wchar_t*>(text), count);
  *written = count;
  return TRUE;
}

class FakeConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = console_win32::Calls();
    console_win32::Calls() = {FakeMode, FakeWrite};
    g_written.clear();
  }
  void TearDown() override { console_win32::Calls() = saved_; }

  // What PrintFixedLine sends to standard output when that is a file.
  static std::string BytesToFile(const std::string& gbk) {
    ScratchFolder scratch;
    std::fflush(stdout);
    const int saved = _dup(_fileno(stdout));
    std::FILE* file = std::fopen("out.txt", "wb");
    _dup2(_fileno(file), _fileno(stdout));
    host::PrintFixedLine(gbk);
    std::fflush(stdout);
    _dup2(saved, _fileno(stdout));
    _close(saved);
    std::fclose(file);
    return ReadFile("out.txt");
  }

 private:
  console_win32::ConsoleCalls saved_{};
};

const char kGbk[] = "\xB1\xE0\xD2\xEB\xB3\xC9\xB9\xA6";  // 编译成功

TEST_F(FakeConsole, ARealConsoleGetsTheTextThroughTheWideApi) {
  g_is_console = true;
  host::PrintFixedLine(kGbk);
  EXPECT_EQ(g_written, L"\u7F16\u8BD1\u6210\u529F\r\n");
}

TEST_F(FakeConsole, APipeOrAFileGetsTheBytesAsTheyAre) {
  g_is_console = false;
  EXPECT_EQ(BytesToFile(kGbk), std::string(kGbk) + "\r\n");
  EXPECT_EQ(g_written, L"");
}

}  // namespace
