#include "core/utf8.h"

namespace {

// Number of continuation bytes a lead byte announces; 0 for bytes that cannot lead.
int ContinuationCount(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return 0;
}

}  // namespace

std::u32string DecodeUtf8(const std::string& text) {
  std::u32string out;
  out.reserve(text.size());
  const size_t size = text.size();
  size_t i = 0;
  // Payload bits of the next byte when it is a continuation byte, else -1.
  auto continuation = [&](size_t at) -> int {
    if (at >= size) return -1;
    const int bits = static_cast<unsigned char>(text[at]) ^ 0x80;
    return bits < 0x40 ? bits : -1;
  };
  while (i < size) {
    const unsigned char lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) {
      out += static_cast<char32_t>(lead);
      continue;
    }
    const int count = ContinuationCount(lead);
    static const unsigned char kLeadMask[4] = {0x7F, 0x1F, 0x0F, 0x07};
    char32_t value = lead & kLeadMask[count];
    bool ok = count > 0;
    // The checks run in the order the bytes arrive; a byte that makes the sequence
    // impossible is consumed only where the Windows decoder consumes it.
    if (ok && count == 3) {
      const int bits = continuation(i);
      if (bits < 0) {
        ok = false;
      } else {
        value = value << 6 | bits;
        ++i;
        if (value < 0x10) ok = false;  // overlong four-byte form
      }
    }
    if (ok && count >= 2) {
      const int bits = continuation(i);
      if (bits < 0) {
        ok = false;
      } else if ((value << 6 | bits) >= (0x110000 >> 6)) {
        ok = false;  // above U+10FFFF: this byte starts over
      } else {
        value = value << 6 | bits;
        ++i;
        if (value < 0x20) ok = false;                                      // overlong
        if (value >= (0xD800 >> 6) && value <= (0xDFFF >> 6)) ok = false;  // surrogate
      }
    }
    if (ok) {
      const int bits = continuation(i);
      if (bits < 0) {
        ok = false;
      } else {
        value = value << 6 | bits;
        ++i;
      }
    }
    out += ok ? value : kReplacementCharacter;
  }
  return out;
}
