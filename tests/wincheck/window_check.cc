// Describes a window tool's dialogs for the end-to-end tests, in UTF-8 on standard output.
//
//   window_check resources PROGRAM.exe
//     the dialog templates 102 and 100 as compiled into the program (styles, rectangles,
//     captions, the fonts they ask for, controls), the sizes in icon group 128 and string 101;
//   window_check live CAPTION
//     the running window of that caption: styles, controls and texts; then system command
//     16 + 3 (the low four bits are not looked at) must open the About box, which is
//     described and closed with its OK button (or "no about box" is said); finally the window is
//     closed from its system menu. (Wine answers another process's GetSystemMenu and WM_GETICON
//     with nothing, so the menu item and the icons are checked inside the process by the window's
//     unit test.)
//   window_check close CAPTION MS
//     waits up to MS milliseconds for the window of that caption, then closes it as a pupil
//     does, from its system menu (WM_SYSCOMMAND with SC_CLOSE), and prints "closed"; "no
//     window" when it did not appear;
//   window_check console-text FILE
//     writes the text of the console it runs in (a console window's screen, up to the
//     cursor's row, trailing blanks cut) to FILE in UTF-8;
//   window_check respond CAPTION MS
//     waits up to MS milliseconds for the window of that caption, then sends it WM_NULL with
//     SMTO_ABORTIFHUNG and a time-out of 1 s, as Windows asks a window whether it is hung, and
//     prints "answered" or "no answer";
//   window_check modal CAPTION KIND MS
//     waits for the window of that caption, then holds one of its modal loops open for MS
//     milliseconds as a pupil does: KIND "menu" opens its system menu, "move" starts a move
//     from it (the caption dragged, by keyboard), "about" opens the About box; prints
//     "entered KIND" once the window's thread is in that loop ("not entered KIND" if it never
//     is), then ends the loop (Escape, or the About box's OK) and prints "left KIND";
//   window_check hold FILE MS
//     keeps FILE open for MS milliseconds the way an editor does, readable by others but not
//     writable ("holding" is printed once it is open).
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const wchar_t* text, int length = -1) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, &out[0], n, nullptr, nullptr);
  if (length < 0 && !out.empty()) out.pop_back();  // the terminator
  return out;
}

// A template field that is a string or an ordinal (0xFFFF then a number).
const WORD* NameOrOrdinal(const WORD* p, std::string* text) {
  if (*p == 0xFFFF) {
    *text = "#" + std::to_string(p[1]);
    return p + 2;
  }
  const wchar_t* s = reinterpret_cast<const wchar_t*>(p);
  *text = Utf8(s);
  return p + wcslen(s) + 1;
}

const WORD* Aligned(const WORD* p) {
  return reinterpret_cast<const WORD*>((reinterpret_cast<uintptr_t>(p) + 3) & ~uintptr_t{3});
}

bool DescribeTemplate(HMODULE module, int id) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5));
  if (!found) {
    std::printf("dialog %d: missing\n", id);
    return false;
  }
  const WORD* p = static_cast<const WORD*>(LockResource(LoadResource(module, found)));
  if (p[0] != 1 || p[1] != 0xFFFF) {
    std::printf("dialog %d: not an extended template\n", id);
    return false;
  }
  const DWORD ex_style = *reinterpret_cast<const DWORD*>(p + 4);
  const DWORD style = *reinterpret_cast<const DWORD*>(p + 6);
  const int items = p[8];
  const short* r = reinterpret_cast<const short*>(p + 9);
  std::string menu, klass, caption, face;
  p = NameOrOrdinal(p + 13, &menu);
  p = NameOrOrdinal(p, &klass);
  p = NameOrOrdinal(p, &caption);
  // The font the dialog asks for: its size in points, weight, italic flag, character set
  // (DEFAULT_CHARSET: the face is found by its name alone) and face name.
  int points = 0, weight = 0, italic = 0, charset = 0;
  if (style & DS_SETFONT) {
    points = p[0];
    weight = p[1];
    italic = p[2] & 0xFF;
    charset = p[2] >> 8;
    p = NameOrOrdinal(p + 3, &face);
  }
  std::printf(
      "dialog %d: style 0x%08lX exstyle 0x%08lX at %d,%d size %dx%d caption \"%s\" font %d "
      "\"%s\" weight %d italic %d charset %d\n",
      id, style, ex_style, r[0], r[1], r[2], r[3], caption.c_str(), points, face.c_str(), weight,
      italic, charset);
  for (int i = 0; i < items; ++i) {
    p = Aligned(p);
    const DWORD item_style = *reinterpret_cast<const DWORD*>(p + 4);
    const short* ir = reinterpret_cast<const short*>(p + 6);
    const int item_id = static_cast<int>(*reinterpret_cast<const LONG*>(p + 10));
    std::string item_class, text;
    p = NameOrOrdinal(p + 12, &item_class);
    p = NameOrOrdinal(p, &text);
    const WORD extra = *p++;
    p = reinterpret_cast<const WORD*>(reinterpret_cast<const BYTE*>(p) + extra);
    if (item_class == "#128") item_class = "Button";
    if (item_class == "#130") item_class = "Static";
    std::printf("  control %d %s style 0x%08lX at %d,%d size %dx%d text \"%s\"\n", item_id,
                item_class.c_str(), item_style, ir[0], ir[1], ir[2], ir[3], text.c_str());
  }
  return true;
}

int Resources(const wchar_t* program) {
  HMODULE module = LoadLibraryExW(program, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) {
    std::printf("cannot load the program\n");
    return 1;
  }
  DescribeTemplate(module, 102);
  DescribeTemplate(module, 100);
  HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(128), MAKEINTRESOURCEW(14));
  std::printf("icon 128:");
  if (group) {
    const BYTE* g = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
    const int count = *reinterpret_cast<const WORD*>(g + 4);
    for (int i = 0; i < count; ++i) {
      const BYTE* entry = g + 6 + 14 * i;
      std::printf(" %dx%d", entry[0] ? entry[0] : 256, entry[1] ? entry[1] : 256);
    }
  }
  std::printf("\n");
  wchar_t text[256] = {};
  LoadStringW(module, 101, text, 256);
  std::printf("string 101: \"%s\"\n", Utf8(text).c_str());
  return 0;
}

HWND WaitForWindow(const wchar_t* caption, int tries = 200) {
  for (int i = 0; i < tries; ++i) {
    HWND w = FindWindowW(L"#32770", caption);
    if (w && IsWindowVisible(w)) return w;
    Sleep(50);
  }
  return nullptr;
}

void DescribeWindow(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  std::printf("window \"%s\" style 0x%08lX exstyle 0x%08lX\n", Utf8(text).c_str(),
              static_cast<unsigned long>(GetWindowLongW(window, GWL_STYLE)),
              static_cast<unsigned long>(GetWindowLongW(window, GWL_EXSTYLE)));
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t klass[64] = {}, child_text[256] = {};
    GetClassNameW(child, klass, 64);
    GetWindowTextW(child, child_text, 256);
    std::printf("  control %d %s text \"%s\"\n", GetDlgCtrlID(child), Utf8(klass).c_str(),
                Utf8(child_text).c_str());
  }
}

int Live(const wchar_t* caption) {
  HWND window = WaitForWindow(caption);
  if (!window) {
    std::printf("no window\n");
    return 1;
  }
  DescribeWindow(window);

  PostMessageW(window, WM_SYSCOMMAND, 16 + 3, 0);
  const std::wstring about_caption = std::wstring(L"\u5173\u4E8E ") + caption;
  HWND about = WaitForWindow(about_caption.c_str(), 40);  // it shows within a second or not at all
  if (about) {
    DescribeWindow(about);
    PostMessageW(about, WM_COMMAND, IDOK, 0);
    for (int i = 0; i < 100 && IsWindow(about); ++i) Sleep(50);
    std::printf("about box %s\n", IsWindow(about) ? "still open" : "closed by OK");
  } else {
    std::printf("no about box\n");
  }
  PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  // A window whose tool is inside a build step handles the close when the step is over.
  for (int i = 0; i < 300 && IsWindow(window); ++i) Sleep(50);
  std::printf("window %s\n", IsWindow(window) ? "still open" : "closed");
  return 0;
}

}  // namespace

int Hold(const wchar_t* file, int ms) {
  HANDLE h = CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    std::printf("cannot open the file\n");
    return 1;
  }
  std::printf("holding\n");
  std::fflush(stdout);
  Sleep(static_cast<DWORD>(ms));
  CloseHandle(h);
  return 0;
}

HWND FindWithin(const wchar_t* caption, int wait_ms) {
  HWND window = nullptr;
  for (int waited = 0; !(window = FindWindowW(nullptr, caption)) && waited < wait_ms; waited += 20)
    Sleep(20);
  if (!window) std::printf("no window\n");
  return window;
}

int Close(const wchar_t* caption, int wait_ms) {
  HWND window = FindWithin(caption, wait_ms);
  if (!window) return 1;
  PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  std::printf("closed\n");
  return 0;
}

// The text of the console this program runs in, from its first row to the cursor's, each row
// without its trailing blanks, into the file in UTF-8.
int ConsoleText(const wchar_t* file) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) {
    std::printf("no console\n");
    return 1;
  }
  std::string text;
  std::wstring row(static_cast<size_t>(info.dwSize.X), L' ');
  for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
    DWORD read = 0;
    ReadConsoleOutputCharacterW(out, &row[0], static_cast<DWORD>(row.size()), COORD{0, y}, &read);
    while (read > 0 && row[read - 1] == L' ') --read;
    text += Utf8(row.data(), static_cast<int>(read)) + "\n";
  }
  FILE* f = _wfopen(file, L"wb");
  if (!f) return 1;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  return 0;
}

int Respond(const wchar_t* caption, int wait_ms) {
  HWND window = FindWithin(caption, wait_ms);
  if (!window) return 1;
  DWORD_PTR result = 0;
  if (SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &result)) {
    std::printf("answered\n");
    return 0;
  }
  std::printf("no answer (error %lu)\n", GetLastError());
  return 1;
}

// True once the thread of the window is in the kind of modal loop (the About box: once it
// shows).
bool InLoop(HWND window, const std::wstring& kind, const wchar_t* caption) {
  if (kind == L"about") {
    const std::wstring about = std::wstring(L"\u5173\u4E8E ") + caption;
    HWND box = FindWindowW(L"#32770", about.c_str());
    return box && IsWindowVisible(box);
  }
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return false;
  return (info.flags & (kind == L"menu" ? GUI_INMENUMODE : GUI_INMOVESIZE)) != 0;
}

int Modal(const wchar_t* caption, const std::wstring& kind, int ms) {
  HWND window = WaitForWindow(caption);
  if (!window) {
    std::printf("no window\n");
    return 1;
  }
  const std::string name = Utf8(kind.c_str());
  if (kind == L"menu") {
    PostMessageW(window, WM_SYSCOMMAND, SC_KEYMENU, VK_SPACE);
  } else if (kind == L"move") {
    PostMessageW(window, WM_SYSCOMMAND, SC_MOVE, 0);
  } else if (kind == L"about") {
    PostMessageW(window, WM_SYSCOMMAND, 16, 0);
  } else {
    std::printf("no such loop %s\n", name.c_str());
    return 2;
  }
  int waited = 0;
  for (; waited < 5000 && !InLoop(window, kind, caption); waited += 10) Sleep(10);
  if (waited >= 5000) {
    std::printf("not entered %s\n", name.c_str());
    return 1;
  }
  std::printf("entered %s\n", name.c_str());
  std::fflush(stdout);
  Sleep(static_cast<DWORD>(ms));
  if (kind == L"about") {
    const std::wstring about = std::wstring(L"\u5173\u4E8E ") + caption;
    PostMessageW(FindWindowW(L"#32770", about.c_str()), WM_COMMAND, IDOK, 0);
  } else {
    // Escape ends a move and closes the menu, and a second one leaves the menu mode.
    for (int i = 0; i < 2; ++i) {
      PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
      PostMessageW(window, WM_KEYUP, VK_ESCAPE, 0);
      Sleep(50);
    }
  }
  for (waited = 0; waited < 5000 && InLoop(window, kind, caption); waited += 10) Sleep(10);
  std::printf("%s %s\n", waited >= 5000 ? "still in" : "left", name.c_str());
  return 0;
}

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wstring(argv[1]) == L"console-text") return ConsoleText(argv[2]);
  if (argc == 3 && std::wstring(argv[1]) == L"resources") return Resources(argv[2]);
  if (argc == 3 && std::wstring(argv[1]) == L"live") return Live(argv[2]);
  if (argc == 4 && std::wstring(argv[1]) == L"hold") return Hold(argv[2], _wtoi(argv[3]));
  if (argc == 4 && std::wstring(argv[1]) == L"close") return Close(argv[2], _wtoi(argv[3]));
  if (argc == 4 && std::wstring(argv[1]) == L"respond") return Respond(argv[2], _wtoi(argv[3]));
  if (argc == 5 && std::wstring(argv[1]) == L"modal")
    return Modal(argv[2], argv[3], _wtoi(argv[4]));
  std::printf(
      "usage: window_check resources PROGRAM.exe | live CAPTION | close CAPTION MS | respond "
      "CAPTION MS | modal CAPTION menu|move|about MS | hold FILE MS | console-text FILE\n");
  return 2;
}
