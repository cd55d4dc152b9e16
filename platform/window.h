// The one small window of the window tools: a caption with the tool's name, a status line
// and a progress bar, the tool's main window and its only event loop. The tool's start-up
// runs in OnInitDialog and its pipeline in OnTimer; the tool ends the run with Quit.
//
// Windows: a dialog from the tool's resource template 102 (icon 128, and for a tool with an
// About box template 100 and string 101). Linux: the same over the terminal, the status
// line and the bar redrawn in place on a terminal, one line per change otherwise.
// One implementation per platform (window_win32.cc, window_posix.cc).
#ifndef LUMO_PLATFORM_WINDOW_H_
#define LUMO_PLATFORM_WINDOW_H_

#include <memory>
#include <string>

#include "base/ending.h"
#include "platform/host.h"

// What differs between the tools' windows.
struct WindowSpec {
  const char* tool_name;  // caption and message-box title
  int status_id;          // control ids in template 102
  int progress_id;
  bool about_box;  // system-menu item 16 opens template 100
};

class CProgressDlg {
 public:
  explicit CProgressDlg(const WindowSpec& spec);
  virtual ~CProgressDlg();
  CProgressDlg(const CProgressDlg&) = delete;
  CProgressDlg& operator=(const CProgressDlg&) = delete;

  // Creates the window, runs it until the quit request or until it is closed, destroys it.
  // Returns the process exit status, 0.
  int DoModal();

  // Texts are GBK.
  void SetStatus(const std::string& text);
  void SetProgressRange();  // 0 to 100
  void SetProgress(int position);

  // Window timers: OnTimer(id) every period until stopped.
  void StartTimer(int id, unsigned period_ms);
  void StopTimer(int id);

  // A modal message box with an OK button and the tool's name as title (LUMO_MSGBOX_LOG
  // takes it in unattended runs: README.md). ShowText shows a text of the tools' own pieces
  // (GBK) and the system's (a compiler's captured messages, a path: the system's code page),
  // each piece from its own encoding, so that it reads right whatever the system's code page;
  // ShowMessage shows a text that is all the tools' own.
  void ShowText(const ending::Text& text);
  void ShowMessage(const std::string& gbk);

  // Ends the modal loop once the running handler has returned.
  void Quit();

  // The pupil closed the window (the system menu's Close, Alt+F4, the taskbar; on Linux the
  // terminal's interrupt, hang-up or a termination request) while a handler was running: the
  // run must end as soon as it can, without another message box. A close while no handler
  // runs ends the window at once. Handles the pending messages first.
  bool CloseRequested();

  // Waits the time while the window handles its messages (timers fire inside, nested in the
  // caller), then returns CloseRequested() as the wait left it, without another look at the
  // messages. A wait below kExactWaitBelowMs ends on the clock (Windows: the performance
  // counter): it sleeps only while more than its last millisecond is left, and spins that
  // millisecond, handling the messages, without a sleep; a sleep ends on the system's tick, on
  // Windows a millisecond late at best. A longer wait sleeps to its end.
  bool PumpWait(unsigned ms);
  static constexpr unsigned kExactWaitBelowMs = 5;

  // Timers and waits to the millisecond while on (Windows otherwise runs them on its 15.625 ms
  // tick; Linux adds its timer slack to each); every on is followed by an off.
  void SetFineTimers(bool on);

  // How long modal loops entered while a handler of the tool's ran have held it up so far, in
  // milliseconds, counting one that runs now: the system menu held open, the caption dragged
  // (a move or size loop), the About box. The handler waits in such a loop until the pupil lets
  // go, so a limit of what it does must not count that time. Linux: no such loops, 0.
  unsigned long long ModalMs() const;

  // Handles at most one pending message (a due timer, a repaint): handlers may run nested
  // inside the caller. True when something was handled.
  bool PumpOne();

 protected:
  virtual void OnInitDialog() = 0;
  virtual void OnTimer(int id) = 0;

 private:
  struct Window;
  friend struct Window;
  WindowSpec spec_;
  std::unique_ptr<Window> window_;
};

#endif  // LUMO_PLATFORM_WINDOW_H_
