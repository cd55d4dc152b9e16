#include "base/utf8.h"

namespace {

// Number of continuation bytes a lead byte announces; 0 for bytes that cannot lead.
int ContinuationCount(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return 0;
}

// The code point that starts at *at, or U+FFFD for an ill-formed sequence; *at moves past it.
char32_t NextCodePoint(const std::string& text, size_t* at) {
  const size_t size = text.size();
  size_t i = *at;
  // Payload bits of the next byte when it is a continuation byte, else -1.
  auto continuation = [&](size_t next) -> int {
    if (next >= size) return -1;
    const int bits = static_cast<unsigned char>(text[next]) ^ 0x80;
    return bits < 0x40 ? bits : -1;
  };
  const unsigned char lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) {
    *at = i;
    return lead;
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
  *at = i;
  return ok ? value : kReplacementCharacter;
}

}  // namespace

std::u32string DecodeUtf8(const std::string& text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) out += NextCodePoint(text, &i);
  return out;
}

Utf8Survey SurveyUtf8(const std::string& text) {
  Utf8Survey survey;
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const size_t start = i;
    // U+FFFD written out (EF BF BD) is well formed; only a broken sequence decodes to it
    // otherwise.
    const bool written_out = text.compare(i, 3, "\xEF\xBF\xBD") == 0;
    if (NextCodePoint(text, &i) != kReplacementCharacter || written_out) {
      ++survey.sequences;
    } else {
      if (survey.ill_formed++ == 0) survey.first_ill_formed = start;
    }
  }
  return survey;
}

namespace {

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (c >> 18));
    *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string Utf16ToUtf8(const std::string& bytes, bool big_endian) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  const auto unit = [&](size_t at) {
    const unsigned char a = static_cast<unsigned char>(bytes[at]);
    const unsigned char b = static_cast<unsigned char>(bytes[at + 1]);
    return static_cast<char32_t>(big_endian ? (a << 8 | b) : (b << 8 | a));
  };
  size_t at = 0;
  for (; at + 1 < bytes.size(); at += 2) {
    const char32_t c = unit(at);
    if (c >= 0xD800 && c <= 0xDBFF && at + 3 < bytes.size()) {
      const char32_t low = unit(at + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00), &out);
        at += 2;
        continue;
      }
    }
    AppendUtf8(c >= 0xD800 && c <= 0xDFFF ? kReplacementCharacter : c, &out);
  }
  if (at < bytes.size()) AppendUtf8(kReplacementCharacter, &out);
  return out;
}
