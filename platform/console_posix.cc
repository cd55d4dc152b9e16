// Linux side of host.h: console lines on standard output, the terminal's title while a console
// tool works, and message boxes on the terminal.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <iterator>
#include <string>

#include "platform/host.h"
#include "platform/internal.h"
#include "platform/run_log.h"

namespace {

// The work title: whether one stands (the old title is then on the terminal's title stack),
// whether the close signals are caught, and the signal actions that were in place before.
bool g_title_set = false;
bool g_catching = false;
constexpr int kCloseSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_old_actions[std::size(kCloseSignals)];

// The running step's child has a process group of its own, so the terminal's signal never
// reaches it: the step runner ends it when it sees the flag.
void OnCloseSignal(int signal) { process::g_interrupted = signal; }

// A signal that was ignored when the tool started (nohup) stays ignored.
void CatchCloseSignals() {
  struct sigaction action {};
  action.sa_handler = OnCloseSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a wait in progress returns and looks at the flag
  for (size_t i = 0; i < std::size(kCloseSignals); ++i) {
    sigaction(kCloseSignals[i], nullptr, &g_old_actions[i]);
    if (g_old_actions[i].sa_handler != SIG_IGN) sigaction(kCloseSignals[i], &action, nullptr);
  }
}

void ReleaseCloseSignals() {
  for (size_t i = 0; i < std::size(kCloseSignals); ++i)
    sigaction(kCloseSignals[i], &g_old_actions[i], nullptr);
}

// Terminal controls go straight after what the tool wrote before, in order.
void WriteControl(const std::string& control) {
  std::fputs(control.c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace

namespace host {

// Terminals have no portable way to read a title, so the old one is pushed onto xterm's title
// stack (CSI 22;0 t) and popped at the end (CSI 23;0 t); terminals without the stack ignore both.
// The close signals are caught from the first work title on, whatever standard output is: a
// host that ends the tool through its pipe sends a termination request too, and the step must
// end with the tool's own record of it.
void SetWorkTitle(const std::string& gbk) {
  if (!g_catching) {
    CatchCloseSignals();
    g_catching = true;
  }
  if (!isatty(STDOUT_FILENO)) return;
  if (!g_title_set) {
    WriteControl("\033[22;0t");
    g_title_set = true;
  }
  WriteControl("\033]0;" + GbkToUtf8(gbk) + "\007");
}

void BeginTool() {}

bool WorkInterrupted() { return process::g_interrupted != 0; }

void RestoreTitle() {
  if (g_title_set) WriteControl("\033[23;0t");
  g_title_set = false;
  if (!g_catching) return;
  g_catching = false;
  ReleaseCloseSignals();
  // The close asked for meanwhile ends the program now, as the signal would have ended it.
  const int signal = process::g_interrupted;
  if (signal != 0) {
    runlog::Note("ended by signal " + std::to_string(signal));
    runlog::Flush();
    raise(signal);
  }
}

void WriteConsoleLine(const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void PrintLine(const ending::Text& text) {
  const std::string utf8 = TextToUtf8(text);
  runlog::Shown("console", utf8);
  WriteConsoleLine(utf8);
}

void ShowMessageBox(const std::string& title, const std::string& text) {
  if (LogMessageBox(title, GbkToUtf8(text))) return;
  WriteConsoleLine(GbkToUtf8(text));
  if (isatty(0) && isatty(1)) {
    std::fputs(GbkToUtf8(kPressEnter).c_str(), stdout);
    std::fflush(stdout);
    int c;
    while ((c = std::getchar()) != EOF && c != '\n') {
    }
  }
}

void ShowInfo(const std::string&, const std::string& gbk) { WriteConsoleLine(GbkToUtf8(gbk)); }

}  // namespace host
