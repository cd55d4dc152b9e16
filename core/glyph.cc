/*
 * Turns GBK byte pairs into the text of a C array: RecordOffset works out where a pair's record
 * lies in its font file, GlyphArray reads the record there and writes it as hex, and
 * GlyphArrayLength works out the length of that text without touching a font. No state outlasts a
 * call: the font file is opened and closed within one GlyphArray.
 */
#include "core/glyph.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/host.h"

// The last column is half of record_bytes, because a character takes two text bytes: at size 12,
// two bytes declare 24 elements, one record. GlyphArray11 to GlyphArray32 pick their rows by
// position, so the order must stay.
const GlyphSize kGlyphSizes[5] = {
    {11, "hzk.bin", RecordOrder::kGbkGrid, 22, 0, 11},
    {12, "ziku3.bin", RecordOrder::kZiku, 24, 605454, 12},
    {16, "ziku3.bin", RecordOrder::kZiku, 32, 1134558, 16},
    {24, "ziku3.bin", RecordOrder::kZiku, 72, 2048990, 36},
    {32, "HZK32", RecordOrder::kGb2312Grid, 128, 0, 64},
};

namespace {

// Record index under the five-zone order, or -1 when the pair lies in none of the zones.
// GBK uses no trail byte 0x7F, so in the zones that span it the cells close up over it.
long long FiveZoneIndex(long long lead, long long trail) {
  const long long closed = trail > 0x7F ? trail - 1 : trail;
  // The constant added in each later zone counts the records before it: 9 * 94 = 846, then + 2 *
  // 96 = 1038, + 72 * 94 = 7806, + 32 * 190 = 13886.
  if (lead >= 0xA1 && lead <= 0xA9 && trail >= 0xA1) return (lead - 0xA1) * 94 + (trail - 0xA1);
  if (lead >= 0xA8 && lead <= 0xA9 && trail < 0xA1)
    return (lead - 0xA8) * 96 + (closed - 0x40) + 846;
  if (lead >= 0xB0 && lead <= 0xF7 && trail >= 0xA1)
    return (lead - 0xB0) * 94 + (trail - 0xA1) + 1038;
  if (lead >= 0x81 && lead <= 0xA0 && trail >= 0x40)
    return (lead - 0x81) * 190 + (closed - 0x40) + 7806;
  if (lead >= 0xAA && trail < 0xA1) return (lead - 0xAA) * 96 + (closed - 0x40) + 13886;
  return -1;
}

const char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

long long RecordOffset(const GlyphSize& size, ZikuRule rule, unsigned lead, unsigned trail) {
  const long long l = lead, t = trail, bytes = size.record_bytes;
  long long offset;
  if (size.order == RecordOrder::kGbkGrid) {
    offset = bytes * ((l - 0x81) * 191 + (t - 0x40));
  } else if (size.order == RecordOrder::kGb2312Grid) {
    offset = bytes * ((l - 0xA1) * 94 + (t - 0xA1));
  } else if (rule == ZikuRule::kHanziZone) {
    // A lead below 0xB0 gives a smaller or negative index: A3 AC has -173, so at size 12 its
    // offset is 605454 - 4152 = 601302, where kFiveZone gives 610230.
    offset = size.region_start + bytes * ((l - 0xB0) * 94 + (t - 0xA1) + 1038);
  } else {
    const long long index = FiveZoneIndex(l, t);
    if (index < 0) return -1;
    offset = size.region_start + bytes * index;
  }
  return offset < 0 ? -1 : offset;
}

int HexEncode(const unsigned char* bytes, char* out, int count) {
  if (count <= 0) return 0;
  for (int i = 0; i < count; ++i) {
    out[2 * i] = kHexDigits[bytes[i] >> 4];
    out[2 * i + 1] = kHexDigits[bytes[i] & 0x0F];
  }
  return count;
}

std::string GlyphArray(const GlyphDialect& dialect, const GlyphSize& size, const std::string& name,
                       const unsigned char* bytes, int n, bool* font_unreadable) {
  // An odd last byte yields no record but still counts in the declared length: 5 bytes at size 12
  // declare 60 elements and list 48, and C zeroes the rest.
  const int pairs = n > 0 ? n / 2 : 0;
  std::string out;
  out.reserve(64 + name.size() + static_cast<size_t>(pairs) * size.record_bytes * 5);
  out += dialect.declaration_prefix;
  out += name;
  out += '[';
  out += std::to_string(static_cast<long long>(size.elements_per_byte) * n);
  out += "]={";

  std::FILE* font = nullptr;
  long long file_size = -1;
  bool unreadable = false;
  std::vector<unsigned char> record(size.record_bytes);
  for (int i = 0; i < pairs; ++i) {
    const long long offset = RecordOffset(size, dialect.ziku_rule, bytes[2 * i], bytes[2 * i + 1]);
    std::fill(record.begin(), record.end(), 0);
    // A pair without a record keeps its zeros and does not stop later reads; an unreadable record
    // stops them all.
    if (offset >= 0 && !unreadable) {
      if (!font && (font = host::OpenFile(size.font_file, "rb")) != nullptr &&
          std::fseek(font, 0, SEEK_END) == 0)
        file_size = std::ftell(font);
      // The tests run in this order so that a null font is never used. The size is checked because
      // fseek may succeed past the end; file_size still at -1 fails here too.
      unreadable = !font || offset + size.record_bytes > file_size ||
                   std::fseek(font, static_cast<long>(offset), SEEK_SET) != 0 ||
                   std::fread(record.data(), 1, record.size(), font) != record.size();
      // A short fread may have filled part of the record.
      if (unreadable) std::fill(record.begin(), record.end(), 0);
    }
    for (unsigned char b : record) {
      char hex[2];
      HexEncode(&b, hex, 1);
      out += "0x";
      out.append(hex, 2);
      out += ',';
    }
  }
  if (font) std::fclose(font);
  // The flag is only ever set, so the caller must clear it first.
  if (unreadable && font_unreadable) *font_unreadable = true;
  out += "};";
  return out;
}

size_t GlyphArrayLength(const GlyphDialect& dialect, const GlyphSize& size, size_t name_size,
                        int n) {
  // This sum must change with GlyphArray's output: name "c" at size 12 with 2 bytes under
  // kStc8Glyphs gives 19 + 1 + 1 + 2 + 3 + 120 + 2 = 148.
  const size_t pairs = n > 0 ? static_cast<size_t>(n / 2) : 0;
  const std::string count = std::to_string(static_cast<long long>(size.elements_per_byte) * n);
  // prefix, name, "[", the count, "]={", "0x..," for every byte of every record, "};"
  return std::string(dialect.declaration_prefix).size() + name_size + 1 + count.size() + 3 +
         pairs * static_cast<size_t>(size.record_bytes) * 5 + 2;
}

std::string GlyphArray11(const GlyphDialect& d, const std::string& name, const unsigned char* bytes,
                         int n) {
  return GlyphArray(d, kGlyphSizes[0], name, bytes, n);
}
std::string GlyphArray12(const GlyphDialect& d, const std::string& name, const unsigned char* bytes,
                         int n) {
  return GlyphArray(d, kGlyphSizes[1], name, bytes, n);
}
std::string GlyphArray16(const GlyphDialect& d, const std::string& name, const unsigned char* bytes,
                         int n) {
  return GlyphArray(d, kGlyphSizes[2], name, bytes, n);
}
std::string GlyphArray24(const GlyphDialect& d, const std::string& name, const unsigned char* bytes,
                         int n) {
  return GlyphArray(d, kGlyphSizes[3], name, bytes, n);
}
std::string GlyphArray32(const GlyphDialect& d, const std::string& name, const unsigned char* bytes,
                         int n) {
  return GlyphArray(d, kGlyphSizes[4], name, bytes, n);
}
