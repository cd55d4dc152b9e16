// The one platform call of the Windows progress window that tests replace with a recording
// fake: Wine draws the progress bar without InitCommonControlsEx, real Windows does not.
#ifndef LUMO_PLATFORM_WINDOW_WIN32_H_
#define LUMO_PLATFORM_WINDOW_WIN32_H_

#include <windows.h>
// after windows.h, which it needs
#include <commctrl.h>

extern BOOL(WINAPI* g_init_common_controls)(const INITCOMMONCONTROLSEX*);

#endif  // LUMO_PLATFORM_WINDOW_WIN32_H_
