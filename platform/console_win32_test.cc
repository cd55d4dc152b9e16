// The console tools' own texts and work titles on a real console and on a pipe. Wine gives a
// test program pipes, never a console, so the console is a recording fake of its calls.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/console_win32.h"
#include "platform/host.h"
#include "tests/support/test_util.h"

namespace {

bool g_is_console = false;
std::wstring g_written;
std::wstring g_title;                 // what the console's title reads now
std::vector<std::wstring> g_titles;   // every title set, in order
std::vector<BOOL> g_handler_changes;  // TRUE: the break handler added, FALSE: removed

BOOL WINAPI FakeMode(HANDLE, LPDWORD mode) {
  *mode = ENABLE_PROCESSED_OUTPUT;
  return g_is_console;
}
BOOL WINAPI FakeWrite(HANDLE, const VOID* text, DWORD count, LPDWORD written, LPVOID) {
  g_written.append(static_cast<const wchar_t*>(text), count);
  *written = count;
  return TRUE;
}
DWORD WINAPI FakeGetTitle(LPWSTR title, DWORD size) {
  const DWORD length = static_cast<DWORD>(g_title.size());
  if (length >= size) return 0;
  g_title.copy(title, length);
  title[length] = L'\0';
  return length;
}
BOOL WINAPI FakeSetTitle(LPCWSTR title) {
  g_title = title;
  g_titles.push_back(title);
  return TRUE;
}
BOOL WINAPI FakeSetHandler(PHANDLER_ROUTINE handler, BOOL add) {
  EXPECT_EQ(handler, console_win32::RestoreTitleOnBreak);
  g_handler_changes.push_back(add);
  return TRUE;
}

class FakeConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = console_win32::Calls();
    console_win32::Calls() = {FakeMode, FakeWrite, FakeGetTitle, FakeSetTitle, FakeSetHandler};
    g_written.clear();
    g_title = L"C:\\Windows\\system32\\cmd.exe";
    g_titles.clear();
    g_handler_changes.clear();
  }
  void TearDown() override {
    host::RestoreTitle();
    console_win32::Calls() = saved_;
  }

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

// The titles of a build in GBK and as the console shows them.
const char kCompiling[] = "ch32hex: \xB1\xE0\xD2\xEB\xD6\xD0";       // 编译中
const char kLinking[] = "ch32hex: \xC1\xB4\xBD\xD3\xD6\xD0";         // 链接中
const char kMakingHex[] = "ch32hex: \xC9\xFA\xB3\xC9 HEX \xD6\xD0";  // 生成 HEX 中
const std::wstring kCompilingWide = L"ch32hex: \u7F16\u8BD1\u4E2D";
const std::wstring kLinkingWide = L"ch32hex: \u94FE\u63A5\u4E2D";
const std::wstring kMakingHexWide = L"ch32hex: \u751F\u6210 HEX \u4E2D";

// Each step's title through the wide call, whatever the system's code page, and the old title
// back at the end, once; the break handler stands exactly as long as the work title.
TEST_F(FakeConsole, ARealConsoleShowsEachStepAndGetsItsTitleBack) {
  g_is_console = true;
  for (const char* title : {kCompiling, kLinking, kMakingHex}) host::SetWorkTitle(title);
  EXPECT_EQ(g_title, kMakingHexWide);
  EXPECT_EQ(g_handler_changes, std::vector<BOOL>{TRUE});
  host::RestoreTitle();
  host::RestoreTitle();  // a second ending gives nothing back twice
  EXPECT_EQ(g_titles, (std::vector<std::wstring>{kCompilingWide, kLinkingWide, kMakingHexWide,
                                                 L"C:\\Windows\\system32\\cmd.exe"}));
  EXPECT_EQ(g_handler_changes, (std::vector<BOOL>{TRUE, FALSE}));
  EXPECT_EQ(g_written, L"");  // a title writes nothing into the console's text
}

// Through the host's pipe, or with a title that cannot be read back, the title stays as it is.
TEST_F(FakeConsole, APipeOrAnUnreadableTitleLeavesTheTitleAlone) {
  for (const bool console : {false, true}) {
    SCOPED_TRACE(console ? "an unreadable title" : "a pipe");
    g_is_console = console;
    if (console) g_title.clear();  // GetConsoleTitleW then answers 0
    host::SetWorkTitle(kCompiling);
    host::RestoreTitle();
    EXPECT_EQ(g_titles, std::vector<std::wstring>{});
    EXPECT_EQ(g_handler_changes, std::vector<BOOL>{});
  }
}

// Ctrl+C or Ctrl+Break during a step ends the program as the system does (the handler
// declines the event), after the old title is back.
TEST_F(FakeConsole, ABreakGivesTheOldTitleBackBeforeTheProgramEnds) {
  g_is_console = true;
  host::SetWorkTitle(kLinking);
  for (const DWORD event : {CTRL_C_EVENT, CTRL_BREAK_EVENT}) {
    g_title = kLinkingWide;
    EXPECT_FALSE(console_win32::RestoreTitleOnBreak(event));
    EXPECT_EQ(g_title, L"C:\\Windows\\system32\\cmd.exe");
  }
}

}  // namespace
