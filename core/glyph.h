// Glyph records from the font files beside the tools, and the C arrays that carry them.
//
// A glyph array is one line of C declaring an initialised byte array that holds the
// records of every character of one GBK marker text, one after another.
#ifndef LUMO_CORE_GLYPH_H_
#define LUMO_CORE_GLYPH_H_

#include <cstddef>
#include <string>

// How the three sizes stored in ziku3.bin (12, 16 and 24) find a character's record.
enum class ZikuRule {
  kFiveZone,   // the five GBK zones, each closed up over the unused trail byte 0x7F
  kHanziZone,  // the GB2312 hanzi formula for every pair, without range tests
};

// What differs between the tools' glyph arrays: the declaration, the ziku3.bin rule and the
// longest array name that the board's compiler takes.
struct GlyphDialect {
  const char* declaration_prefix;
  ZikuRule ziku_rule;
  size_t longest_name;  // 0: any length
};

// SDCC 4.2 takes names of up to 255 characters in these declarations and calls; a longer one
// overruns its buffers and it ends with "stack smashing detected". GCC takes any length.
inline constexpr GlyphDialect kStc8Glyphs{"code unsigned char ", ZikuRule::kFiveZone, 255};
inline constexpr GlyphDialect kRiscvGlyphs{"const uint8_t ", ZikuRule::kHanziZone, 0};

// The order of the records in a font file.
enum class RecordOrder {
  kGbkGrid,     // hzk.bin: a row per lead byte from 0x81, 191 cells for trail 0x40 to 0xFE
  kZiku,        // ziku3.bin: by the tool's ZikuRule
  kGb2312Grid,  // HZK32: a row per lead byte from 0xA1, 94 cells for trail 0xA1 to 0xFE
};

// One glyph size: where its records live and how many array elements a text byte declares.
struct GlyphSize {
  int size;               // 11, 12, 16, 24 or 32
  const char* font_file;  // opened by bare name, relative to the current folder
  RecordOrder order;
  int record_bytes;       // bytes of one record
  long region_start;      // byte where the records begin
  int elements_per_byte;  // k: the array declares k * n elements for n text bytes
};

extern const GlyphSize kGlyphSizes[5];  // 11, 12, 16, 24, 32 in this order

// Byte offset of the record of (lead, trail) at the given size, or -1 when the pair has no
// record under the rule (the five-zone tests all fail, or the offset lies before the file).
long long RecordOffset(const GlyphSize& size, ZikuRule rule, unsigned lead, unsigned trail);

// Writes two upper-case hex digits per byte into out, no terminating zero. Returns count,
// or 0 when count is not positive.
int HexEncode(const unsigned char* bytes, char* out, int count);

// The glyph array text for the n GBK bytes of a marker text. A pair that has no record under
// the rule is written as record_bytes zeros, so every later record keeps its place. The font
// file is opened only when a record is to be read; when one cannot be read whole (the file
// does not open, the record lies wholly or partly past its end, the read fails),
// *font_unreadable becomes true (when given) and that record and all after it are zeros.
std::string GlyphArray(const GlyphDialect& dialect, const GlyphSize& size, const std::string& name,
                       const unsigned char* bytes, int n, bool* font_unreadable = nullptr);

// The length of the text GlyphArray gives for a name of name_size bytes and n text bytes,
// known before the array is made.
size_t GlyphArrayLength(const GlyphDialect& dialect, const GlyphSize& size, size_t name_size,
                        int n);

std::string GlyphArray11(const GlyphDialect& d, const std::string& name, const unsigned char* bytes,
                         int n);
std::string GlyphArray12(const GlyphDialect& d, const std::string& name, const unsigned char* bytes,
                         int n);
std::string GlyphArray16(const GlyphDialect& d, const std::string& name, const unsigned char* bytes,
                         int n);
std::string GlyphArray24(const GlyphDialect& d, const std::string& name, const unsigned char* bytes,
                         int n);
std::string GlyphArray32(const GlyphDialect& d, const std::string& name, const unsigned char* bytes,
                         int n);

#endif  // LUMO_CORE_GLYPH_H_
