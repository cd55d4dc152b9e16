// Windows side of host.h.
#include <windows.h>

#include "host.h"

namespace host {

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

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

}  // namespace host
