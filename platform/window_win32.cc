// Windows side of the progress window: a modeless dialog from template 102 run by a loop of
// our own until the quit request or until the window is closed, like a framework's modal
// dialog that is the application's main window.
#include "platform/window_win32.h"

#include <mmsystem.h>

#include <vector>

#include "platform/host.h"
#include "platform/internal.h"
#include "platform/run_log.h"
#include "platform/win32_text.h"
#include "platform/window.h"

BOOL(WINAPI* g_init_common_controls)(const INITCOMMONCONTROLSEX*) = InitCommonControlsEx;

namespace {

constexpr int kWindowTemplate = 102;
constexpr int kAboutTemplate = 100;
constexpr int kIcon = 128;
constexpr int kAboutItemText = 101;
constexpr UINT kAboutCommand = 16;

// The window whose loop runs, for the waits of its steps and hand-offs.
CProgressDlg* g_running_window = nullptr;

// The wait of the steps and the hand-offs while the window runs (process::g_window_wait): the
// window handles its messages meanwhile (paint, the About box, a close), so that Windows never
// takes it for hung and a program that sends a message to every window is answered. A modal
// loop entered meanwhile (the system menu, a caption drag, the About box) handles the messages
// itself; the step is watched by a thread of its own, which keeps its limit.
void WaitHandlingMessages(void* object) {
  const HANDLE handle = object;
  for (;;) {
    const DWORD woken = MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_ALLINPUT);
    if (woken == WAIT_OBJECT_0) return;
    if (woken != WAIT_OBJECT_0 + 1) {
      WaitForSingleObject(handle, INFINITE);
      return;
    }
    // Only the quit request pending: it stays for the loop.
    if (!g_running_window->PumpOne()) Sleep(1);
    while (g_running_window->PumpOne()) {
    }
  }
}

INT_PTR CALLBACK AboutProc(HWND box, UINT message, WPARAM wparam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)) {
    EndDialog(box, LOWORD(wparam));
    return TRUE;
  }
  return FALSE;
}

}  // namespace

struct CProgressDlg::Window {
  CProgressDlg* owner = nullptr;
  HWND hwnd = nullptr;
  HICON icon = nullptr;
  int running = 0;  // handlers of ours running (a timer fires nested inside a wait)
  bool close_requested = false;
  // The modal loops open now, innermost last, each with whether it holds a handler of ours up
  // (it was entered while one ran); the time they held one up.
  std::vector<bool> loops;
  int holding = 0;
  unsigned long long held_since = 0;
  unsigned long long held_ms = 0;

  void EnterLoop() {
    loops.push_back(running > 0);
    if (loops.back() && holding++ == 0) held_since = GetTickCount64();
  }
  void ExitLoop() {
    if (loops.empty()) return;
    const bool held = loops.back();
    loops.pop_back();
    if (held && --holding == 0) held_ms += GetTickCount64() - held_since;
  }

  static INT_PTR CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_INITDIALOG) {
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, lparam);
      Window* w = reinterpret_cast<Window*>(lparam);
      w->hwnd = hwnd;
      w->SetUp();
      ++w->running;
      w->owner->OnInitDialog();
      --w->running;
      return TRUE;
    }
    Window* w = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!w) return FALSE;
    switch (message) {
      case WM_TIMER:
        ++w->running;
        w->owner->OnTimer(static_cast<int>(wparam));
        --w->running;
        return TRUE;
      case WM_SYSCOMMAND:
        if (w->owner->spec_.about_box && (wparam & 0xFFF0) == kAboutCommand) {
          w->EnterLoop();
          DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kAboutTemplate), hwnd,
                          AboutProc, 0);
          w->ExitLoop();
          return TRUE;
        }
        return FALSE;
      // The system's own modal loops: a menu (the system menu), a move or a size (the caption
      // dragged). The default handling goes on.
      case WM_ENTERMENULOOP:
      case WM_ENTERSIZEMOVE:
        w->EnterLoop();
        return FALSE;
      case WM_EXITMENULOOP:
      case WM_EXITSIZEMOVE:
        w->ExitLoop();
        return FALSE;
      case WM_PAINT:
        if (!IsIconic(hwnd)) return FALSE;
        w->PaintIcon();
        return TRUE;
      case WM_QUERYDRAGICON:
        return reinterpret_cast<INT_PTR>(w->icon);
      case WM_CLOSE:
        // Inside a running pipeline the window cannot go at once: its timers (the download's
        // watchdog among them) would go with it while the pipeline waits on. It is hidden,
        // a running step is ended at once with everything it started, and the pipeline ends
        // the run at its next look (a hand-off is left to end on its own).
        if (w->running > 0) {
          w->close_requested = true;
          ShowWindow(hwnd, SW_HIDE);
          process::StopSteps();
          return TRUE;
        }
        DestroyWindow(hwnd);
        return TRUE;
      case WM_DESTROY:
        w->hwnd = nullptr;
        return TRUE;
    }
    return FALSE;
  }

  // The About item on the system menu (a tool with an About box, string 101 not empty), and
  // the icon as the window's big and small icon.
  void SetUp() {
    if (owner->spec_.about_box) {
      HMENU menu = GetSystemMenu(hwnd, FALSE);
      wchar_t text[256] = {};
      if (menu && LoadStringW(GetModuleHandleW(nullptr), kAboutItemText, text, 256) > 0 &&
          text[0]) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, kAboutCommand, text);
      }
    }
    SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  }

  // Minimised: the icon centred in the client area.
  void PaintIcon() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    SendMessageW(hwnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client;
    GetClientRect(hwnd, &client);
    const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc, x, y, icon);
    EndPaint(hwnd, &paint);
  }
};

CProgressDlg::CProgressDlg(const WindowSpec& spec) : spec_(spec), window_(new Window) {
  window_->owner = this;
  window_->icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIcon));
}

CProgressDlg::~CProgressDlg() {
  if (window_->hwnd) DestroyWindow(window_->hwnd);
}

int CProgressDlg::DoModal() {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
  g_init_common_controls(&controls);
  HWND hwnd = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kWindowTemplate),
                                 nullptr, Window::Proc, reinterpret_cast<LPARAM>(window_.get()));
  if (!hwnd) return 0;
  g_running_window = this;
  process::g_window_wait = WaitHandlingMessages;
  MSG message;
  while (window_->hwnd && GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (!IsDialogMessageW(window_->hwnd, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  process::g_window_wait = nullptr;
  g_running_window = nullptr;
  if (window_->hwnd) DestroyWindow(window_->hwnd);
  return 0;
}

void CProgressDlg::SetStatus(const std::string& text) {
  runlog::Status(host::GbkToUtf8(text));
  if (window_->hwnd) SetDlgItemTextW(window_->hwnd, spec_.status_id, WideFrom(text).c_str());
}

void CProgressDlg::SetProgressRange() {
  if (window_->hwnd)
    SendDlgItemMessageW(window_->hwnd, spec_.progress_id, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
}

void CProgressDlg::SetProgress(int position) {
  if (window_->hwnd)
    SendDlgItemMessageW(window_->hwnd, spec_.progress_id, PBM_SETPOS, static_cast<WPARAM>(position),
                        0);
}

void CProgressDlg::StartTimer(int id, unsigned period_ms) {
  if (window_->hwnd) SetTimer(window_->hwnd, static_cast<UINT_PTR>(id), period_ms, nullptr);
}

void CProgressDlg::StopTimer(int id) {
  if (window_->hwnd) KillTimer(window_->hwnd, static_cast<UINT_PTR>(id));
}

void CProgressDlg::ShowText(const ending::Text& text) {
  if (host::LogMessageBox(spec_.tool_name, host::TextToUtf8(text))) return;
  MessageBoxW(window_->hwnd, WideFrom(text).c_str(), WideFrom(spec_.tool_name).c_str(), MB_OK);
}

void CProgressDlg::ShowMessage(const std::string& gbk) { ShowText(ending::Text().Own(gbk)); }

void CProgressDlg::Quit() { PostQuitMessage(0); }

namespace {

// Windows 11 may ignore a timer resolution asked for by a process whose window is minimised or
// hidden, unless the process opts out. The call is looked up: Windows 7 lacks it.
void KeepTimerResolutionWhenHidden() {
  using SetInformation = BOOL(WINAPI*)(HANDLE, int, void*, DWORD);
  struct Throttling {
    ULONG version, control_mask, state_mask;
  } throttling{1, 0x4, 0};  // PROCESS_POWER_THROTTLING_IGNORE_TIMER_RESOLUTION, not throttled
  constexpr int kProcessPowerThrottling = 4;
  const auto set = reinterpret_cast<SetInformation>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetProcessInformation")));
  if (set) set(GetCurrentProcess(), kProcessPowerThrottling, &throttling, sizeof throttling);
}

}  // namespace

void CProgressDlg::SetFineTimers(bool on) {
  if (on) {
    KeepTimerResolutionWhenHidden();
    timeBeginPeriod(1);
  } else {
    timeEndPeriod(1);
  }
}

unsigned long long CProgressDlg::ModalMs() const {
  const Window& w = *window_;
  return w.held_ms + (w.holding > 0 ? GetTickCount64() - w.held_since : 0);
}

bool CProgressDlg::CloseRequested() {
  while (PumpOne()) {
  }
  return window_->close_requested;
}

bool CProgressDlg::PumpOne() {
  MSG message;
  if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return false;
  if (message.message == WM_QUIT) {
    // The quit request belongs to the modal loop: leave it for that loop.
    PostQuitMessage(static_cast<int>(message.wParam));
    return false;
  }
  if (!window_->hwnd || !IsDialogMessageW(window_->hwnd, &message)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

bool CProgressDlg::PumpWait(unsigned ms) {
  // The deadline on the performance counter: the tick count moves only on the system's tick.
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  const LONGLONG per_ms = frequency.QuadPart / 1000 > 0 ? frequency.QuadPart / 1000 : 1;
  const LONGLONG deadline = now.QuadPart + frequency.QuadPart * ms / 1000;
  const bool exact = ms < kExactWaitBelowMs;
  while (PumpOne()) {  // what is pending is handled even by the shortest wait
  }
  for (;;) {
    QueryPerformanceCounter(&now);
    const LONGLONG left = deadline - now.QuadPart;
    if (left <= 0) break;
    // Whole milliseconds that end before the last one (exact), or the time left rounded up.
    const LONGLONG sleep = exact ? left / per_ms - 1 : (left + per_ms - 1) / per_ms;
    if (sleep <= 0) {
      // The last millisecond: spun, the window's messages handled as they come, but for its
      // last tenth, where one look at them (tens of microseconds under Wine) would overrun.
      if (left > per_ms / 10) PumpOne();
      continue;
    }
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(sleep), QS_ALLINPUT) ==
        WAIT_TIMEOUT) {
      if (exact) continue;
      break;
    }
    // Only the quit request pending: it stays for the loop, and the sleep goes on without
    // waking at once again.
    if (!PumpOne() && !exact) Sleep(1);
    while (PumpOne()) {
    }
  }
  return window_->close_requested;
}
