// Linux side of host.h.
#include <iconv.h>

#include <cstdint>
#include <vector>

#include "host.h"
#include "utf8.h"

namespace host {

namespace {

std::string NativePath(const std::string& path) {
  std::string native = path;
  for (char& c : native)
    if (c == '\\') c = '/';
  return native;
}

// GBK bytes of one BMP code point, or 0 when GBK has no such character. Each code point is
// asked of iconv once per process (the preparation runs on the tool's one thread).
uint16_t GbkOf(char32_t c) {
  static std::vector<int32_t> cache(0x10000, -1);
  static iconv_t cd = iconv_open("CP936", "UTF-32LE");
  if (cache[c] >= 0) return static_cast<uint16_t>(cache[c]);
  uint16_t result = 0;
  if (cd != reinterpret_cast<iconv_t>(-1)) {
    char in[4] = {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF), 0, 0};
    char out[8];
    char* in_p = in;
    char* out_p = out;
    size_t in_left = sizeof in, out_left = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in_p, &in_left, &out_p, &out_left) != static_cast<size_t>(-1)) {
      const size_t n = sizeof out - out_left;
      if (n == 1) result = static_cast<unsigned char>(out[0]);
      if (n == 2)
        result = static_cast<uint16_t>(static_cast<unsigned char>(out[0]) << 8 |
                                       static_cast<unsigned char>(out[1]));
    }
  }
  cache[c] = result;
  return result;
}

}  // namespace

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return std::fopen(NativePath(path).c_str(), mode);
}

std::string Utf8ToGbk(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char32_t c : DecodeUtf8(utf8)) {
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    const bool convertible =
        c <= 0xFFFF && c != kReplacementCharacter && !(c >= 0xE000 && c <= 0xF8FF);
    const uint16_t gbk = convertible ? GbkOf(c) : 0;
    if (gbk == 0) {
      out += '?';
    } else if (gbk > 0xFF) {
      out += static_cast<char>(gbk >> 8);
      out += static_cast<char>(gbk & 0xFF);
    } else {
      out += static_cast<char>(gbk);
    }
  }
  return out;
}

}  // namespace host
