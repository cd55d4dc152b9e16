// Linux side of host.h: code-page conversion with glibc iconv (CP936), and console text,
// which is UTF-8 on Linux.
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "base/utf8.h"
#include "platform/host.h"

namespace host {

namespace {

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

std::string GbkToUtf8(const std::string& gbk) {
  static iconv_t cd = iconv_open("UTF-8", "CP936");
  if (cd == reinterpret_cast<iconv_t>(-1)) return gbk;
  std::string out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(gbk.data());
  size_t in_left = gbk.size();
  char buffer[4096];
  while (in_left > 0) {
    char* out_p = buffer;
    size_t out_left = sizeof buffer;
    const size_t r = iconv(cd, &in, &in_left, &out_p, &out_left);
    out.append(buffer, sizeof buffer - out_left);
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      // A byte that starts no GBK character: one '?', then go on after it.
      out += '?';
      ++in;
      --in_left;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

std::string ConsoleText(const std::string& gbk) { return GbkToUtf8(gbk); }

std::string ConsoleToUtf8(const std::string& bytes) { return bytes; }

}  // namespace host
