// The progress window's contract on both platforms: the start-up hook runs first, timers fire
// until stopped, a timer fires nested inside a handler that pumps, the quit request ends the
// loop once the handler returns; short waits end on time. On Windows also the time that modal
// loops hold a handler up. On Windows also the controls of template 102 and the
// common-controls set-up, which Wine does not need but real Windows does: the test replaces
// InitCommonControlsEx with a recording fake and checks it ran before the window existed.
#include "platform/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include "platform/internal.h"
#include "platform/process.h"
#include "platform/window_win32.h"
#include "tests/support/step_child_command.h"
#include "tests/support/test_util.h"
#endif

namespace {

constexpr WindowSpec kSpec{"window test", 1001, 1000, true};

#ifdef _WIN32
int g_init_calls = 0;
DWORD g_init_classes = 0;
bool g_window_existed_at_init = true;
BOOL WINAPI RecordInitCommonControls(const INITCOMMONCONTROLSEX* controls) {
  ++g_init_calls;
  g_init_classes = controls->dwICC;
  g_window_existed_at_init = FindWindowW(nullptr, L"window test") != nullptr;
  return InitCommonControlsEx(controls);
}

std::wstring ControlText(HWND window, int id) {
  wchar_t text[256] = {};
  GetDlgItemTextW(window, id, text, 256);
  return text;
}
#endif

class Recorder : public CProgressDlg {
 public:
  Recorder() : CProgressDlg(kSpec) {}
  std::vector<std::string> events;
  std::chrono::steady_clock::time_point started;

 protected:
  void OnInitDialog() override {
    events.push_back("init");
    SetProgressRange();
    SetStatus("\xB1\xE0\xD2\xEB\xD6\xD0...");  // 编译中...
    SetProgress(40);
    started = std::chrono::steady_clock::now();
    StartTimer(1, 30);
  }

  void OnTimer(int id) override {
    events.push_back("timer " + std::to_string(id));
    if (id == 2) {
      StopTimer(2);
      return;
    }
    if (id != 1) return;
    if (++ticks_ < 3) return;  // a timer repeats until it is stopped
    StopTimer(1);
#ifdef _WIN32
    HWND window = FindWindowW(nullptr, L"window test");
    EXPECT_NE(window, nullptr);
    EXPECT_EQ(ControlText(window, 1001), L"\u7F16\u8BD1\u4E2D...");
    EXPECT_EQ(SendDlgItemMessageW(window, 1000, PBM_GETPOS, 0, 0), 40);
    PBRANGE range{};
    SendDlgItemMessageW(window, 1000, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(range.iLow, 0);
    EXPECT_EQ(range.iHigh, 100);
    SetProgress(150);
    EXPECT_EQ(SendDlgItemMessageW(window, 1000, PBM_GETPOS, 0, 0), 100);  // a full bar
    // The About item on the system menu: command 16, the text of string 101.
    HMENU menu = GetSystemMenu(window, FALSE);
    const int items = GetMenuItemCount(menu);
    EXPECT_EQ(GetMenuItemID(menu, items - 1), 16u);
    EXPECT_EQ(GetMenuState(menu, static_cast<UINT>(items - 2), MF_BYPOSITION) & MF_SEPARATOR,
              static_cast<UINT>(MF_SEPARATOR));
    wchar_t item[128] = {};
    GetMenuStringW(menu, static_cast<UINT>(items - 1), item, 128, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(item), L"\u5173\u4E8E window test(&A)...");
    EXPECT_NE(SendMessageW(window, WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_NE(SendMessageW(window, WM_GETICON, ICON_SMALL, 0), 0);
#endif
    // A timer that comes due while this handler waits and pumps runs nested in it.
    StartTimer(2, 20);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until) PumpOne();
    events.push_back("quit");
    Quit();
    events.push_back("after quit");  // the loop ends only when the handler has returned
  }

 private:
  int ticks_ = 0;
};

TEST(ProgressDlg, HooksTimersNestingAndQuit) {
#ifdef _WIN32
  g_init_common_controls = RecordInitCommonControls;
#endif
  Recorder window;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(window.DoModal(), 0);
  EXPECT_EQ(window.events, (std::vector<std::string>{"init", "timer 1", "timer 1", "timer 1",
                                                     "timer 2", "quit", "after quit"}));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90));
#ifdef _WIN32
  EXPECT_EQ(g_init_calls, 1);
  EXPECT_EQ(g_init_classes & ICC_PROGRESS_CLASS, static_cast<DWORD>(ICC_PROGRESS_CLASS));
  EXPECT_FALSE(g_window_existed_at_init);
  EXPECT_EQ(FindWindowW(nullptr, L"window test"), nullptr);  // destroyed with its loop
#endif
}

#ifdef _WIN32
// A window that runs one step of the step child in its pipeline timer, as the window tools
// do, while another thread does to the window what a pupil or the system does.
class Stepper : public CProgressDlg {
 public:
  Stepper(const std::string& commands, unsigned long limit_ms, std::function<void(HWND)> meanwhile)
      : CProgressDlg(kSpec),
        commands_(commands),
        limit_ms_(limit_ms),
        meanwhile_(std::move(meanwhile)) {}
  ending::Ending end;
  std::chrono::steady_clock::duration took{};
  bool closed = false;

 protected:
  void OnInitDialog() override { StartTimer(1, 10); }
  void OnTimer(int) override {
    StopTimer(1);
    std::thread other(meanwhile_, FindWindowW(nullptr, L"window test"));
    struct : process::OutputSink {
      void Append(const char*, size_t) override {}
    } output;
    const auto start = std::chrono::steady_clock::now();
    end = process::RunChild(StepChildCommand(commands_), limit_ms_, &output);
    took = std::chrono::steady_clock::now() - start;
    closed = CloseRequested();
    other.join();
    Quit();
  }

 private:
  std::string commands_;
  unsigned long limit_ms_;
  std::function<void(HWND)> meanwhile_;
};

// Windows' own test of a hung window, from another thread: a message sent with
// SMTO_ABORTIFHUNG that must be answered within a second.
bool Answers(HWND window) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &result) != 0;
}

// While a step runs, the window handles its messages: it answers the system's test, twice.
TEST(ProgressDlgStep, TheWindowAnswersWhileAStepRuns) {
  int answered = 0;
  Stepper window("sleep 2500", 10000, [&answered](HWND w) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    answered += Answers(w);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    answered += Answers(w);
  });
  window.DoModal();
  EXPECT_EQ(window.end.what, ending::What::kOk);
  EXPECT_EQ(answered, 2);
}

// A close during a step ends the step at once with its child, and the window knows it was
// closed; a step started later ends as it starts.
TEST(ProgressDlgStep, ACloseEndsTheRunningStepAtOnce) {
  ScratchFolder folder;
  Stepper window("sleep 4000 touch late.txt", 30000, [](HWND w) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0);
  });
  window.DoModal();
  EXPECT_EQ(window.end.what, ending::What::kClosed);
  EXPECT_LT(window.took, std::chrono::milliseconds(2500));
  EXPECT_TRUE(window.closed);
  std::this_thread::sleep_for(std::chrono::milliseconds(4000));
  EXPECT_FALSE(std::filesystem::exists("late.txt"));
  process::seams::ForgetStop();
}

// The About box opened during a step runs its own modal loop until it is closed; meanwhile
// the step's limit still ends the child (it never writes its late file), and the step returns
// once the box is closed.
TEST(ProgressDlgStep, TheAboutBoxDoesNotHoldTheLimit) {
  ScratchFolder folder;
  bool late_while_open = true;
  Stepper window("sleep 2000 touch late.txt", 1000, [&late_while_open](HWND w) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    PostMessageW(w, WM_SYSCOMMAND, 16, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2800));
    late_while_open = std::filesystem::exists("late.txt");
    HWND about = FindWindowW(nullptr, L"\u5173\u4E8E window test");
    EXPECT_NE(about, nullptr);
    PostMessageW(about, WM_COMMAND, IDOK, 0);
  });
  window.DoModal();
  EXPECT_EQ(window.end.what, ending::What::kTimedOut);
  EXPECT_GE(window.took, std::chrono::milliseconds(2800));
  EXPECT_FALSE(late_while_open);
}
#endif

}  // namespace

// Short waits end on time: a wait below a few milliseconds lasts at least as long as asked and,
// at the median, not a quarter of a millisecond longer (a message wait ends on the system's tick,
// under Wine about a millisecond late); a timer that comes due fires inside such waits.
class ShortWaits : public CProgressDlg {
 public:
  ShortWaits() : CProgressDlg(kSpec) {}
  std::vector<double> ms[4];  // the waits of 1 to 3 ms, as they lasted
  int timers = 0;

 protected:
  void OnInitDialog() override { StartTimer(1, 10); }
  void OnTimer(int id) override {
    if (id == 2) {
      ++timers;
      StopTimer(2);
      return;
    }
    StopTimer(1);
    SetFineTimers(true);
    for (int round = 0; round < 60; ++round)
      for (unsigned asked = 1; asked <= 3; ++asked) {
        const auto start = std::chrono::steady_clock::now();
        PumpWait(asked);
        ms[asked].push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
      }
    // A timer (10 ms, the shortest that Windows runs) that comes due during short waits.
    StartTimer(2, 10);
    for (int i = 0; i < 20; ++i) PumpWait(3);
    SetFineTimers(false);
    Quit();
  }
};

TEST(ProgressDlg, ShortWaitsEndOnTime) {
  ShortWaits window;
  window.DoModal();
  for (unsigned asked = 1; asked <= 3; ++asked) {
    std::vector<double> lasted = window.ms[asked];
    ASSERT_FALSE(lasted.empty());
    std::sort(lasted.begin(), lasted.end());
    SCOPED_TRACE(std::to_string(asked) + " ms, longest " + std::to_string(lasted.back()));
    EXPECT_GE(lasted.front(), asked - 0.01);
    EXPECT_LT(lasted[lasted.size() / 2], asked + 0.25);
  }
  EXPECT_EQ(window.timers, 1);
}

#ifdef _WIN32
// The time modal loops hold the tool's handlers up: the About box opened while a handler waits
// counts (here about 200 ms, until a timer inside it closes it); one opened while no handler
// runs does not, though a handler then runs nested inside it.
class ModalLoops : public CProgressDlg {
 public:
  ModalLoops() : CProgressDlg(kSpec) {}
  unsigned long long inside_unheld = 99, after_held = 0;

 protected:
  void OnInitDialog() override {
    PostMessageW(FindWindowW(nullptr, L"window test"), WM_SYSCOMMAND, 16, 0);
    StartTimer(1, 100);
  }
  void OnTimer(int id) override {
    StopTimer(id);
    if (id == 1) {  // inside the About box opened from the window's own loop
      inside_unheld = ModalMs();
      CloseAbout();
      StartTimer(2, 50);
    } else if (id == 2) {  // a handler that waits, and the About box opened inside the wait
      PostMessageW(FindWindowW(nullptr, L"window test"), WM_SYSCOMMAND, 16, 0);
      StartTimer(3, 200);
      PumpWait(600);
      after_held = ModalMs();
      Quit();
    } else if (id == 3) {
      CloseAbout();
    }
  }

 private:
  static void CloseAbout() {
    PostMessageW(FindWindowW(nullptr, L"\u5173\u4E8E window test"), WM_COMMAND, IDOK, 0);
  }
};

TEST(ProgressDlg, ModalLoopsThatHoldAHandlerUp) {
  ModalLoops window;
  window.DoModal();
  EXPECT_EQ(window.inside_unheld, 0u);
  EXPECT_GE(window.after_held, 150u);
  EXPECT_LT(window.after_held, 600u);
}
#endif
