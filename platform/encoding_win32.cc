// Windows side of host.h: code-page conversion through UTF-16, and console text, which is
// the system's ANSI code page.
#include <windows.h>

#include "platform/host.h"
#include "platform/win32_text.h"

namespace host {

std::string Utf8ToGbk(const std::string& utf8) {
  // Three zero bytes behind the text: a sequence cut off by the end of the text then ends
  // at a byte that continues nothing, and the decoder cannot swallow the text's last bytes.
  const std::string input = utf8 + std::string(3, '\0');
  const int wide_size =
      MultiByteToWideChar(CP_UTF8, 0, input.data(), static_cast<int>(input.size()), nullptr, 0);
  if (wide_size < 3) return std::string();
  std::wstring wide(static_cast<size_t>(wide_size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, input.data(), static_cast<int>(input.size()), &wide[0],
                      wide_size);
  wide.resize(wide.size() - 3);

  // One character, one '?': a surrogate pair and a private-use character become one
  // replacement character, which code page 936 writes as '?'.
  std::wstring text;
  text.reserve(wide.size());
  for (size_t i = 0; i < wide.size(); ++i) {
    const wchar_t c = wide[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
        wide[i + 1] <= 0xDFFF) {
      ++i;
      text += static_cast<wchar_t>(0xFFFD);
    } else if ((c >= 0xD800 && c <= 0xDFFF) || (c >= 0xE000 && c <= 0xF8FF)) {
      text += static_cast<wchar_t>(0xFFFD);
    } else {
      text += c;
    }
  }
  if (text.empty()) return std::string();
  const int size = WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, text.data(),
                                       static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                      &out[0], size, nullptr, nullptr);
  return out;
}

namespace {

std::string Utf8Of(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &out[0], n, nullptr,
                      nullptr);
  return out;
}

}  // namespace

std::string GbkToUtf8(const std::string& gbk) { return Utf8Of(WideFrom(gbk)); }

std::string ConsoleToUtf8(const std::string& bytes) { return Utf8Of(WideFrom(bytes, CP_ACP)); }

std::string ConsoleText(const std::string& gbk) { return gbk; }

}  // namespace host
