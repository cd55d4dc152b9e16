// Windows side of host.h: console lines and message boxes.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "platform/host.h"
#include "platform/internal.h"
#include "platform/win32_text.h"

namespace host {

void PrintRawLine(const std::string& bytes) {
  // The bytes go out unchanged (captured compiler text already has its own line ends, which
  // text mode would double into CR CR LF), then one Windows line end.
  std::fflush(stdout);
  _setmode(_fileno(stdout), _O_BINARY);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fputs("\r\n", stdout);
  std::fflush(stdout);
}

void PrintFixedLine(const std::string& gbk) { PrintRawLine(gbk); }

void ShowMessageBox(const std::string& title, const std::string& text) {
  if (LogMessageBox(title, GbkToUtf8(text))) return;
  // The texts are GBK; through the wide API they read right on any display language.
  MessageBoxW(nullptr, WideFrom(text).c_str(), WideFrom(title).c_str(), MB_OK | MB_ICONINFORMATION);
}

}  // namespace host
