// A text of the tools' own pieces (GBK) and the system's (the system's ANSI code page) as a
// pupil sees it on Windows, in whatever code page this process runs: the window's box and a
// real console through the wide API, the run log and the message-box log in UTF-8, and a pipe
// with the bytes as they came. CTest runs this program on Wine as a Chinese (936), an English
// (1252) and a Traditional Chinese (950) system, and built with a manifest that asks for UTF-8
// (65001); LUMO_TEST_CODE_PAGE says which. Wine gives a test program pipes, never a console,
// so the console is a recording fake of its calls.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console_win32.h"
#include "platform/host.h"
#include "platform/run_log.h"
#include "platform/win32_text.h"
#include "platform/window.h"
#include "tests/support/test_util.h"

namespace {

// The code page the registration asked for is the one the process has.
TEST(CodePage, IsTheOneTheTestRunsIn) {
  const char* asked = std::getenv("LUMO_TEST_CODE_PAGE");
  if (!asked) GTEST_SKIP() << "run without a code page of its own";
  EXPECT_EQ(GetACP(), std::strtoul(asked, nullptr, 10));
}

// What a program of this system prints beyond ASCII: a word that the code page holds, in its
// bytes and as the pupil must read it.
struct SystemWord {
  std::wstring wide;
  std::string bytes;
};

SystemWord WordOfThisSystem() {
  for (const wchar_t* word : {L"\u5DE5\u5177", L"Caf\u00E9", L"\u00FCber"}) {
    BOOL lossy = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, 0, word, -1, nullptr, 0, nullptr,
                                      GetACP() == CP_UTF8 ? nullptr : &lossy);
    std::string bytes(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, word, -1, &bytes[0], n, nullptr,
                        GetACP() == CP_UTF8 ? nullptr : &lossy);
    bytes.pop_back();  // the terminator
    if (!lossy && WideFrom(bytes, CP_ACP) == word) return {word, bytes};
  }
  ADD_FAILURE() << "no word for code page " << GetACP();
  return {};
}

// 编译出错：  (GBK)
const char kLead[] = "\xB1\xE0\xD2\xEB\xB3\xF6\xB4\xED\xA3\xBA";
const std::wstring kLeadWide = L"\u7F16\u8BD1\u51FA\u9519\uFF1A";
const std::string kLeadUtf8 = "\xE7\xBC\x96\xE8\xAF\x91\xE5\x87\xBA\xE9\x94\x99\xEF\xBC\x9A";
// 。 (GBK)
const char kStop[] = "\xA1\xA3";

std::string Utf8Of(const std::wstring& wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &out[0], n, nullptr,
                      nullptr);
  return out;
}

// The lead line, a line of the system's (a compiler's words with the word in them), and an own
// piece after it.
struct Sample {
  SystemWord word;
  ending::Text text;
  std::wstring wide;
  std::string utf8;
  std::string piped;
};

Sample MakeSample() {
  Sample s;
  s.word = WordOfThisSystem();
  const std::string said = "main.c:5: error: " + s.word.bytes + "\n";
  s.text.Own(std::string(kLead) + "\n").System(said).Own(kStop);
  s.wide = kLeadWide + L"\nmain.c:5: error: " + s.word.wide + L"\n\u3002";
  s.utf8 = Utf8Of(s.wide);
  s.piped = std::string(kLead) + "\n" + said + kStop;
  return s;
}

TEST(TextPieces, EachPieceReadsFromItsOwnEncoding) {
  const Sample s = MakeSample();
  EXPECT_EQ(WideFrom(s.text), s.wide);
  EXPECT_EQ(host::TextToUtf8(s.text), s.utf8);
  // A pipe or a file, which the host reads, gets the bytes as they are.
  EXPECT_EQ(host::ConsoleBytes(s.text), s.piped);
}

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

class Shown : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = console_win32::Calls();
    console_win32::Calls().get_mode = FakeMode;
    console_win32::Calls().write_wide = FakeWrite;
    g_written.clear();
    g_is_console = false;
  }
  void TearDown() override {
    console_win32::Calls() = saved_;
    _putenv("LUMO_MSGBOX_LOG=");
  }

  // What the call sends to standard output when that is a file.
  template <typename Call>
  static std::string BytesToFile(Call call) {
    std::fflush(stdout);
    const int saved = _dup(_fileno(stdout));
    std::FILE* file = std::fopen("out.txt", "wb");
    _dup2(_fileno(file), _fileno(stdout));
    call();
    std::fflush(stdout);
    _dup2(saved, _fileno(stdout));
    _close(saved);
    std::fclose(file);
    return ReadFile("out.txt");
  }

  ScratchFolder scratch_;

 private:
  console_win32::ConsoleCalls saved_{};
};

TEST_F(Shown, ARealConsoleGetsEveryPieceThroughTheWideApi) {
  const Sample s = MakeSample();
  g_is_console = true;
  host::PrintLine(s.text);
  host::PrintFixedLine(kLead);
  EXPECT_EQ(g_written, s.wide + L"\r\n" + kLeadWide + L"\r\n");
}

TEST_F(Shown, APipeGetsTheBytesAsTheyCame) {
  const Sample s = MakeSample();
  EXPECT_EQ(BytesToFile([&] { host::PrintLine(s.text); }), s.piped + "\r\n");
  EXPECT_EQ(g_written, L"");
}

class Box : public CProgressDlg {
 public:
  Box() : CProgressDlg(WindowSpec{"window test", 1001, 1000, false}) {}

 protected:
  void OnInitDialog() override {}
  void OnTimer(int) override {}
};

// The run log has the console line and the box in UTF-8, and so has the message-box log.
TEST_F(Shown, TheLogsHoldTheTextInUtf8) {
  const Sample s = MakeSample();
  runlog::BeginIn("text", ".\\", "");
  _putenv("LUMO_MSGBOX_LOG=boxes.log");
  BytesToFile([&] { host::PrintLine(s.text); });
  Box().ShowText(s.text);
  runlog::End(0);
  std::string escaped;
  for (char c : s.utf8) escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
  EXPECT_EQ(ReadFile("boxes.log"), "window test\t" + escaped + "\n");
  std::string record;
  for (size_t at = 0; at <= s.utf8.size();) {
    const size_t end = std::min(s.utf8.find('\n', at), s.utf8.size());
    record += "            | " + s.utf8.substr(at, end - at) + "\n";
    at = end + 1;
  }
  const std::string log = ReadFile("logs\\text.log");
  EXPECT_NE(log.find("  console:\n" + record), std::string::npos) << log;
  EXPECT_NE(log.find("  message box \"window test\":\n" + record), std::string::npos) << log;
}

}  // namespace
