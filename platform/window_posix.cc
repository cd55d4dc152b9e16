// Linux side of the progress window: the terminal is the window. On a terminal the status
// line and the bar are redrawn in place; otherwise each change is one line. Timers are kept
// here and fired by the loop of DoModal and by PumpOne, so a timer can fire nested inside a
// running handler as it does in a window's message loop.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/host.h"
#include "platform/internal.h"
#include "platform/run_log.h"
#include "platform/window.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBarWidth = 30;

// The terminal is the window: its interrupt (Ctrl+C), its hang-up (the terminal closed) and a
// termination request close it. The running step's child has a process group of its own, so
// the terminal's signal never reaches it: the step runner ends it when it sees the flag.
void OnCloseSignal(int signal) { process::g_interrupted = signal; }

void CatchCloseSignals() {
  struct sigaction action {};
  action.sa_handler = OnCloseSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a wait in progress returns and looks at the flag
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

}  // namespace

struct CProgressDlg::Window {
  struct Timer {
    int id;
    std::chrono::milliseconds period;
    Clock::time_point due;
  };
  bool quit = false;
  bool terminal = false;
  bool drawn = false;  // a status line stands on the terminal, without its line end
  std::vector<Timer> timers;
  std::string status;  // GBK
  bool status_shown = false;
  int progress = 0;

  std::string Bar() const {
    const int filled = std::clamp(progress, 0, 100) * kBarWidth / 100;
    return "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "] " +
           std::to_string(std::clamp(progress, 0, 100)) + "%";
  }

  void Redraw() {
    const std::string line = host::GbkToUtf8(status) + "  " + Bar();
    std::fputs(("\r\033[K" + line).c_str(), stdout);
    std::fflush(stdout);
    drawn = true;
  }

  // Ends the line in place, so that other text starts on a line of its own.
  void EndLine() {
    if (!drawn) return;
    std::fputc('\n', stdout);
    drawn = false;
  }

  // The timer due first, when it is due now.
  Timer* Due() {
    Timer* first = nullptr;
    for (Timer& t : timers)
      if (!first || t.due < first->due) first = &t;
    return first && first->due <= Clock::now() ? first : nullptr;
  }
};

CProgressDlg::CProgressDlg(const WindowSpec& spec) : spec_(spec), window_(new Window) {}

CProgressDlg::~CProgressDlg() = default;

int CProgressDlg::DoModal() {
  window_->terminal = isatty(1);
  CatchCloseSignals();
  OnInitDialog();
  while (!window_->quit && !process::g_interrupted) {
    if (PumpOne()) continue;
    // Nothing due: sleep until the next timer. Without a timer the window stays open until
    // the pupil closes it (interrupts the program).
    Clock::time_point wake = Clock::now() + std::chrono::seconds(1);
    for (const Window::Timer& t : window_->timers) wake = std::min(wake, t.due);
    std::this_thread::sleep_until(wake);
  }
  window_->EndLine();
  std::fflush(stdout);
  return 0;
}

void CProgressDlg::SetStatus(const std::string& text) {
  runlog::Status(host::GbkToUtf8(text));
  // The same text again changes nothing on the screen, so it is not shown again.
  if (window_->status_shown && text == window_->status) return;
  window_->status_shown = true;
  window_->status = text;
  if (window_->terminal) {
    window_->Redraw();
  } else {
    host::WriteConsoleLine(host::GbkToUtf8(text));
  }
}

void CProgressDlg::SetProgressRange() { window_->progress = 0; }

void CProgressDlg::SetProgress(int position) {
  if (position == window_->progress) return;
  window_->progress = position;
  if (window_->terminal) {
    window_->Redraw();
  } else {
    host::WriteConsoleLine(window_->Bar());
  }
}

void CProgressDlg::StartTimer(int id, unsigned period_ms) {
  StopTimer(id);
  const std::chrono::milliseconds period(period_ms);
  window_->timers.push_back({id, period, Clock::now() + period});
}

void CProgressDlg::StopTimer(int id) {
  auto& timers = window_->timers;
  timers.erase(std::remove_if(timers.begin(), timers.end(),
                              [id](const Window::Timer& t) { return t.id == id; }),
               timers.end());
}

namespace {

// A box on the terminal: the text, then, when somebody can answer, a wait for Enter.
void ShowOnTerminal(const std::string& utf8_text) {
  host::WriteConsoleLine(utf8_text);
  if (isatty(0) && isatty(1)) {
    std::fputs(host::GbkToUtf8(host::kPressEnter).c_str(), stdout);
    std::fflush(stdout);
    int c;
    while ((c = std::getchar()) != EOF && c != '\n') {
    }
  }
}

}  // namespace

void CProgressDlg::ShowText(const ending::Text& text) {
  const std::string utf8 = host::TextToUtf8(text);
  if (host::LogMessageBox(spec_.tool_name, utf8)) return;
  window_->EndLine();
  ShowOnTerminal(utf8);
  if (window_->terminal) window_->Redraw();
}

void CProgressDlg::ShowMessage(const std::string& gbk) { ShowText(ending::Text().Own(gbk)); }

void CProgressDlg::Quit() { window_->quit = true; }

bool CProgressDlg::CloseRequested() { return process::g_interrupted != 0; }

// The terminal has no modal loop that holds a handler up.
unsigned long long CProgressDlg::ModalMs() const { return 0; }

// Linux timers are exact but for the timer slack (50 us by default) that each sleep and poll
// may add; the download's thousand short waits and reads add it up.
void CProgressDlg::SetFineTimers(bool on) { prctl(PR_SET_TIMERSLACK, on ? 1UL : 0UL, 0, 0, 0); }

bool CProgressDlg::PumpOne() {
  Window::Timer* due = window_->Due();
  if (!due) return false;
  const int id = due->id;
  due->due += due->period;
  if (due->due < Clock::now()) due->due = Clock::now() + due->period;  // no burst after a delay
  OnTimer(id);
  return true;
}

// As on Windows, a short wait spins its last millisecond: neither the timer slack nor a late
// wake-up then lengthens the download's millisecond waits.
bool CProgressDlg::PumpWait(unsigned ms) {
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
  const bool exact = ms < kExactWaitBelowMs;
  const Clock::time_point spin_from = exact ? end - std::chrono::milliseconds(1) : end;
  while (PumpOne()) {  // what is pending is handled even by the shortest wait
  }
  for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
    if (PumpOne() || now >= spin_from) continue;  // the last millisecond: spun
    std::this_thread::sleep_for(
        std::min<Clock::duration>(std::chrono::milliseconds(1), spin_from - now));
  }
  return process::g_interrupted != 0;
}
