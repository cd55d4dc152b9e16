// The preparation of a user program on arbitrary bytes. The first input byte picks the board
// family's profile, the rest is the program as the host would have written it.
//
// Small synthetic font files are written once into the scratch folder (the current folder
// for the whole run): shorter than their records reach, so that records inside the files,
// past their end and cut by their end all occur.
//
// Properties, for every input:
// - both preparations of two fresh copies of the program read and write their file, report
//   the same feature positions, encoding and font problem, and leave the same bytes
//   (determinism);
// - the feature positions are those of the decoded text (DecodeUserProgram behind the prefix
//   and its #line directive) before any rewrite;
// - the result holds no zero byte;
// - a program with no marker call of its family's spelling comes out as the decoded text
//   exactly;
// - when no later family has a marker in the decoded text, a family's loop was the last to
//   touch the text: its first marker left is then absent, at the very start, or without a
//   closing quote on its own line (unless the preparation stopped at its size bound or at a
//   font file that could not give a record; such a program must not be built, and a font
//   file named so still has a marker call of its sizes waiting);
// - every glyph array in the result is well formed, declares its size for its text, and
//   holds each pair's record from the font file, or zeros for a pair that has no record; no
//   array holds a record that its file does not wholly hold (the offsets of the two grid
//   files computed here from their layout). A name cut for the compiler is the prefix, the
//   digits of the first 64 bytes, '_' and 16 digits, and only for a text whose whole name the
//   compiler would not take;
// - the result without the blocks the preparation inserted (found by their form, inner ones
//   first) has the lines of the decoded text, and the #line directive that ends each block
//   names the line of the first byte after it;
// - the result is no longer than the bound derived below from the decoded text.
#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/glyph.h"
#include "core/lines.h"
#include "core/prepare.h"
#include "core/source_text.h"
#include "fuzz_util.h"
#include "platform/host.h"

namespace {

// The marker calls of the five families in processing order (sizes 11, 12, 16, 24, 32),
// in the two spellings.
const char* const kMarkers[2][5] = {
    {"BadgeDisplay_hzs(\"", "show_font12(\"", "show_font16(\"", "show_font24(\"", "show_font32(\""},
    {"BadgeDisplay_hzs(\"", "draw_hanzi_12(\"", "draw_hanzi_16(\"", "draw_hanzi_24(\"",
     "draw_hanzi_32(\""},
};
// The record bytes of each family's glyph size, the array elements a text byte declares,
// and the names' prefixes.
const int kRecordBytes[5] = {22, 24, 32, 72, 128};
const int kElementsPerByte[5] = {11, 12, 16, 36, 64};
const char* const kArrayPrefixes[5] = {"hz11_", "hz12_", "hz16_", "hz24_", "hz32_"};

// Font file sizes. hzk.bin (22-byte records, 191 a row from lead 0x81) holds the rows up to
// lead 0xC0 and 9 bytes of the next record. ziku3.bin's regions start at 605454 (12), 1134558
// (16) and 2048990 (24): the file holds every 12 and 16 record and the 24 records of the
// hanzi rows up to lead 0xB7, then 31 bytes of the next one; it cannot be much smaller and
// still hold any 24 record. HZK32 (128-byte records, 94 a row from lead 0xA1) holds 16 rows
// and 77 bytes.
const long kHzkSize = 22L * 191 * 64 + 9;
const long kZikuSize = 2048990L + 72L * (1038 + 94 * 8) + 31;
const long kHzk32Size = 128L * 94 * 16 + 77;

unsigned char PatternByte(long long position, unsigned salt) {
  uint32_t x = static_cast<uint32_t>(position) * 2654435761u ^ salt;
  x ^= x >> 15;
  x *= 2246822519u;
  x ^= x >> 13;
  return static_cast<unsigned char>(x);
}

void WriteFont(const char* name, long size, unsigned salt) {
  std::string bytes(static_cast<size_t>(size), '\0');
  for (long i = 0; i < size; ++i) bytes[static_cast<size_t>(i)] = PatternByte(i, salt);
  WriteWholeFile(name, bytes);
}

struct Font {
  const char* name;
  long size;
  unsigned salt;
};
const Font kFonts[3] = {
    {"hzk.bin", kHzkSize, 0x11}, {"ziku3.bin", kZikuSize, 0x22}, {"HZK32", kHzk32Size, 0x33}};
const Font& FontOf(int family) { return kFonts[family == 0 ? 0 : family == 4 ? 2 : 1]; }

// The record offset of a pair. The two grids follow from their layout in glyph.h: hzk.bin a
// row of 191 cells per lead byte from 0x81 (trail 0x40 first), HZK32 a row of 94 per lead
// byte from 0xA1 (trail 0xA1 first); an offset before the file is none (-1). ziku3.bin's
// zone rules are the tool's own and are taken from RecordOffset.
long long ExpectedOffset(int family, ZikuRule rule, unsigned lead, unsigned trail) {
  const long long l = lead, t = trail, bytes = kRecordBytes[family];
  long long offset;
  if (family == 0) {
    offset = bytes * ((l - 0x81) * 191 + (t - 0x40));
  } else if (family == 4) {
    offset = bytes * ((l - 0xA1) * 94 + (t - 0xA1));
  } else {
    return RecordOffset(kGlyphSizes[family], rule, lead, trail);
  }
  const long long expected = offset < 0 ? -1 : offset;
  FUZZ_CHECK(RecordOffset(kGlyphSizes[family], rule, lead, trail) == expected,
             "record offset of %02X %02X at size %d", lead, trail, kGlyphSizes[family].size);
  return expected;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Every glyph array of the family in the prepared text: "<declaration><prefix><name>[<k n>]={"
// then "0xHH," for each byte of n / 2 records, then "};". The name's hex spells the marker
// text's n bytes, or, where the whole name would pass the compiler's longest, its first 64
// bytes followed by '_' and 16 hex digits. Each record is the font file's record of its pair,
// which must lie wholly inside the file, or zeros for a pair without a record. Skipped when the
// decoded text itself holds the declaration and prefix: its own look-alike arrays are the
// user's business.
void CheckArrays(const std::string& out, const std::string& g, const TargetProfile& profile,
                 int family) {
  const std::string head = std::string(profile.glyphs.declaration_prefix) + kArrayPrefixes[family];
  if (g.find(head) != std::string::npos) return;
  const Font& font = FontOf(family);
  const int record_bytes = kRecordBytes[family];
  for (size_t at = out.find(head); at != std::string::npos; at = out.find(head, at + 1)) {
    size_t i = at + head.size();
    std::string text;
    while (i + 1 < out.size() && HexValue(out[i]) >= 0 && HexValue(out[i + 1]) >= 0) {
      text += static_cast<char>(HexValue(out[i]) * 16 + HexValue(out[i + 1]));
      i += 2;
    }
    const bool cut = i < out.size() && out[i] == '_';
    if (cut) {
      FUZZ_CHECK(text.size() == 64, "array at %zu: a cut name with %zu bytes of text", at,
                 text.size());
      for (int d = 1; d <= 16; ++d)
        FUZZ_CHECK(i + d < out.size() && HexValue(out[i + d]) >= 0,
                   "array at %zu: a cut name without its 16 hash digits", at);
      i += 17;
    }
    FUZZ_CHECK(i < out.size() && out[i] == '[', "array at %zu: no '[' after the name", at);
    size_t declared = 0;
    for (++i; i < out.size() && out[i] >= '0' && out[i] <= '9'; ++i)
      declared = declared * 10 + static_cast<size_t>(out[i] - '0');
    const size_t k = static_cast<size_t>(kElementsPerByte[family]);
    const size_t n = cut ? declared / k : text.size();
    FUZZ_CHECK(declared == k * n, "array at %zu declares %zu elements for %zu bytes", at, declared,
               n);
    const size_t longest = profile.glyphs.longest_name;
    const bool too_long = longest > 0 && 5 + 2 * n > longest;
    FUZZ_CHECK(cut == too_long, "array at %zu: a %zu-byte text %s", at, n,
               cut ? "has a cut name the compiler would take whole" : "has a name too long");
    FUZZ_CHECK(out.compare(i, 3, "]={") == 0, "array at %zu: no \"]={\"", at);
    i += 3;
    for (size_t pair = 0; pair < n / 2; ++pair) {
      const bool known = 2 * pair + 1 < text.size();
      const unsigned lead = known ? static_cast<unsigned char>(text[2 * pair]) : 0;
      const unsigned trail = known ? static_cast<unsigned char>(text[2 * pair + 1]) : 0;
      const long long offset =
          known ? ExpectedOffset(family, profile.glyphs.ziku_rule, lead, trail) : -1;
      FUZZ_CHECK(offset + record_bytes <= font.size,
                 "%s record of %02X %02X at %lld, past the end of %s (%ld bytes), was inserted",
                 kArrayPrefixes[family], lead, trail, offset, font.name, font.size);
      for (int b = 0; b < record_bytes; ++b, i += 5) {
        FUZZ_CHECK(i + 5 <= out.size() && out.compare(i, 2, "0x") == 0 && out[i + 4] == ',' &&
                       HexValue(out[i + 2]) >= 0 && HexValue(out[i + 3]) >= 0,
                   "array at %zu: entry at %zu is no \"0xHH,\"", at, i);
        if (!known) continue;  // past the part of the text that a cut name spells
        const unsigned expected = offset >= 0 ? PatternByte(offset + b, font.salt) : 0;
        const unsigned got =
            static_cast<unsigned>(HexValue(out[i + 2]) * 16 + HexValue(out[i + 3]));
        FUZZ_CHECK(got == expected,
                   "%s record of %02X %02X, byte %d: %02X, the font has %02X at %lld",
                   kArrayPrefixes[family], lead, trail, b, got, expected, offset + b);
      }
    }
    FUZZ_CHECK(out.compare(i, 2, "};") == 0, "array at %zu does not end after its records", at);
  }
}

// The end of the block that starts at `at`: "\n", an array of the profile's declaration and
// one of the five prefixes, "\n#line N\n"; npos when none starts there. *line is its N.
size_t BlockEnd(const std::string& text, size_t at, const TargetProfile& profile, int* line) {
  const std::string declaration = std::string("\n") + profile.glyphs.declaration_prefix;
  if (text.compare(at, declaration.size(), declaration) != 0) return std::string::npos;
  size_t i = at + declaration.size();
  bool prefix = false;
  for (const char* p : kArrayPrefixes)
    if (text.compare(i, 5, p) == 0) prefix = true;
  if (!prefix) return std::string::npos;
  i = text.find_first_not_of("0123456789ABCDEF_", i + 5);
  if (i == std::string::npos || text[i] != '[') return std::string::npos;
  i = text.find_first_not_of("0123456789", i + 1);
  if (i == std::string::npos || text.compare(i, 3, "]={") != 0) return std::string::npos;
  for (i += 3; text.compare(i, 2, "0x") == 0 && i + 5 <= text.size(); i += 5)
    if (HexValue(text[i + 2]) < 0 || HexValue(text[i + 3]) < 0 || text[i + 4] != ',')
      return std::string::npos;
  if (text.compare(i, 9, "};\n#line ") != 0) return std::string::npos;
  i += 9;
  const size_t digits_end = text.find_first_not_of("0123456789", i);
  if (digits_end == i || digits_end == std::string::npos || digits_end - i > 9 ||
      text[digits_end] != '\n')
    return std::string::npos;
  *line = std::stoi(text.substr(i, digits_end - i));
  return digits_end + 1;
}

// The result's lines: without the profile's prefix and its directive and without every block
// (inner blocks, inserted inside another, first), the text has the lines of the decoded text,
// and every block's directive names the line of the first byte after it. Skipped when the
// decoded text holds a #line or an array declaration of its own.
void CheckLines(const std::string& out, const std::string& gbk, const TargetProfile& profile,
                int markers) {
  if (gbk.find("#line") != std::string::npos ||
      gbk.find(std::string(profile.glyphs.declaration_prefix) + "hz") != std::string::npos)
    return;
  std::string text = out;
  std::vector<std::pair<size_t, int>> blocks;  // where each stood in `text`, its line
  // Takes [at, end) out of the text; the places of the blocks found keep pointing at what
  // followed them.
  auto remove = [&](size_t at, size_t end) {
    for (auto& b : blocks)
      if (b.first > at) b.first = b.first >= end ? b.first - (end - at) : at;
    text.erase(at, end - at);
  };
  for (bool found = true; found;) {
    found = false;
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
      int line = 0;
      size_t end;
      while ((end = BlockEnd(text, at, profile, &line)) != std::string::npos) {
        remove(at, end);
        blocks.push_back({at, line});
        found = true;
      }
    }
  }
  const std::string head = std::string(profile.prefix) + "#line 1\n";
  const bool prefixed = *profile.prefix != '\0';
  if (prefixed) {
    FUZZ_CHECK(text.compare(0, head.size(), head) == 0, "the prefix and its #line are not first");
    remove(0, head.size());
    blocks.push_back({0, 1});
  }
  FUZZ_CHECK(blocks.size() == static_cast<size_t>(markers) + (prefixed ? 1 : 0),
             "%zu inserted blocks found for %d rewrites", blocks.size(), markers);
  FUZZ_CHECK(LineOf(text, text.size()) == LineOf(gbk, gbk.size()),
             "without the inserted blocks the result has %d lines, the decoded text %d",
             LineOf(text, text.size()), LineOf(gbk, gbk.size()));
  for (const auto& b : blocks)
    FUZZ_CHECK(b.second == LineOf(text, b.first),
               "a block before byte %zu of the program names line %d, the byte is on line %d",
               b.first, b.second, LineOf(text, b.first));
}

size_t Count(const std::string& text, const std::string& word) {
  size_t n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

// True when the marker at `at` has its string closed by a quote on its own line: the first
// quote, CR or LF after the marker's own quote is a quote.
bool ClosedOnItsLine(const std::string& text, size_t at, size_t marker_length) {
  for (size_t i = at + marker_length; i < text.size(); ++i) {
    if (text[i] == '"') return true;
    if (text[i] == '\r' || text[i] == '\n') return false;
  }
  return false;
}

// Saturating arithmetic for the bound: an input whose bound overflows has no useful bound.
uint64_t Add(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }
uint64_t Mul(uint64_t a, uint64_t b) {
  if (a == 0 || b == 0) return 0;
  return a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

// An upper bound of the prepared file's length, from the converted text g.
//
// A rewrite replaces every occurrence of stem + '"' + body + '"' (the body ends at the
// first quote, CR or LF) with stem + digits + ',' + prefix + hex, where the prefix has 5
// characters, the hex 2 per body byte and the digits at most 20: an occurrence with a body of
// n bytes grows by at most n + 24. A replacement holds no quote and no line end, and the
// inserted arrays start and end with a line end and hold no quote, so every occurrence lies
// within one line of g and takes two of that line's quotes for good. For a line of length L
// with R quote pairs left, one rewrite step replacing c occurrences gives L' <= 2L + 24c and
// R' = R - c, so L + 24R at most doubles per step that touches the line; a line with q quotes
// is touched by at most min(q / 2, steps) steps. Markers are never made by a rewrite, so the
// steps of a family are at most the occurrences of its marker in g.
//
// Each step also inserts one array of its body's n bytes: two line ends, the declaration
// (at most 19 characters), the name (at most 5 + 2n), "[", the element count (at most 20
// digits), "]={", 5 characters per record byte for n / 2 records, "};", and the #line
// directive after it (at most "#line " with 10 digits and a line end). The body lies within
// one line, so n is at most the largest line bound.
//
// Nested marker strings (a marker's string holding the text of another that was rewritten
// first) do double a line per step, so the bound is exponential in the quotes of a line.
uint64_t LengthBound(const std::string& g, int spelling) {
  uint64_t steps = 0;
  uint64_t family_steps[5];
  for (int f = 0; f < 5; ++f) {
    family_steps[f] = Count(g, kMarkers[spelling][f]);
    steps += family_steps[f];
  }
  uint64_t lines_total = 0, largest_line = 0;
  for (size_t start = 0; start < g.size();) {
    size_t end = g.find('\n', start);
    end = end == std::string::npos ? g.size() : end + 1;
    const uint64_t length = end - start;
    const uint64_t quotes =
        static_cast<uint64_t>(std::count(g.begin() + start, g.begin() + end, '"'));
    const uint64_t touched = std::min(quotes / 2, steps);
    uint64_t line = Add(length, 12 * quotes);
    for (uint64_t k = 0; k < touched && line != UINT64_MAX; ++k) line = Mul(line, 2);
    lines_total = Add(lines_total, line);
    largest_line = std::max(largest_line, line);
    start = end;
  }
  uint64_t bound = lines_total;
  for (int f = 0; f < 5; ++f) {
    const uint64_t per_byte = 2 + 5 * static_cast<uint64_t>(kRecordBytes[f]) / 2;
    const uint64_t array = Add(2 + 19 + 5 + 1 + 20 + 3 + 2 + 17, Mul(per_byte, largest_line));
    bound = Add(bound, Mul(family_steps[f], array));
  }
  return bound;
}

// Whether the preparation stopped rewriting because the program grew past its size bound
// (PreparedProgram::too_large, where the preparation has such a bound). The file then holds
// the last state below the bound, with markers still to rewrite.
template <typename T, typename = void>
struct HasSizeBound : std::false_type {};
template <typename T>
struct HasSizeBound<T, std::void_t<decltype(std::declval<T>().too_large)>> : std::true_type {};
template <typename T>
bool StoppedAtSizeBound(const T& prepared) {
  if constexpr (HasSizeBound<T>::value) {
    return prepared.too_large;
  } else {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterScratchFolder("lumo-prepare-fuzz");
  for (const Font& font : kFonts) WriteFont(font.name, font.size, font.salt);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const TargetProfile& profile = *kTargetProfiles[data[0] % 4];
  const int spelling = static_cast<int>(profile.naming);
  const std::string program(reinterpret_cast<const char*>(data + 1), size - 1);

  WriteWholeFile("first.c", program);
  WriteWholeFile("second.c", program);
  const PreparedProgram first = PrepareUserProgram(profile, "first.c");
  const PreparedProgram second = PrepareUserProgram(profile, "second.c");
  const bool too_large = StoppedAtSizeBound(first);
  const bool stopped = too_large || !first.missing_font.empty();
  // A preparation stopped on its way writes nothing; every other one writes the whole text.
  FUZZ_CHECK(
      first.read && second.read && first.written == !stopped && second.written == first.written,
      "a program in the scratch folder was not read, or written when it should not be");
  FUZZ_CHECK(too_large == StoppedAtSizeBound(second), "only one preparation stopped at the bound");
  FUZZ_CHECK(first.missing_font == second.missing_font, "the font problems differ: %s and %s",
             first.missing_font.c_str(), second.missing_font.c_str());
  FUZZ_CHECK(!stopped || MustNotBuild(first), "a program stopped early may be built");
  const std::string out = ReadWholeFile("first.c");
  FUZZ_CHECK(out == ReadWholeFile("second.c"), "two preparations of the same program differ");
  FUZZ_CHECK(first.feature_positions == second.feature_positions,
             "two preparations report different feature positions");
  FUZZ_CHECK(first.encoding == second.encoding && first.bom == second.bom &&
                 first.first_bad_line == second.first_bad_line,
             "two preparations found different encodings");
  // The decoded text: the whole program, zero bytes too, without a byte-order mark, in GBK,
  // behind the prefix and its #line directive. Every character takes at least as many bytes
  // in the file as it gives GBK bytes, and a broken sequence of one or more bytes gives one
  // '?'.
  const size_t read = program.size();
  FUZZ_CHECK(first.bytes_read == read, "%zu bytes read of %zu", first.bytes_read, read);
  const SourceText source = DecodeUserProgram(program);
  const std::string& gbk = source.gbk;
  FUZZ_CHECK(gbk.size() <= read, "%zu bytes gave %zu GBK bytes", read, gbk.size());
  FUZZ_CHECK(source.encoding == first.encoding && source.bom == first.bom &&
                 source.first_bad_line == first.first_bad_line,
             "the preparation found another encoding than DecodeUserProgram");
  if (source.encoding == SourceEncoding::kGbk)
    FUZZ_CHECK(gbk == program.substr(0, read), "a GBK program was changed by its decoding");
  const std::string g = *profile.prefix ? std::string(profile.prefix) + "#line 1\n" + gbk : gbk;

  for (size_t i = 0; i < profile.feature_words.size(); ++i) {
    const char* word = profile.feature_words[i];
    const size_t at = word ? g.find(word) : std::string::npos;
    const int expected = at == std::string::npos ? -1 : static_cast<int>(at);
    FUZZ_CHECK(first.feature_positions[i] == expected, "feature word %zu at %d, expected %d", i,
               first.feature_positions[i], expected);
  }

  bool any_marker = false;
  for (int f = 0; f < 5; ++f)
    any_marker = any_marker || g.find(kMarkers[spelling][f]) != std::string::npos;
  if (!any_marker) FUZZ_CHECK(out == g, "a program without marker calls was changed");

  if (stopped) {
    FUZZ_CHECK(out == program, "a preparation that stopped changed the host's program");
    if (!first.missing_font.empty()) {
      bool waiting = false;
      for (int f = 0; f < 5; ++f) {
        if (first.missing_font != FontOf(f).name) continue;
        const std::string marker = kMarkers[spelling][f];
        const size_t at = g.find(marker);
        waiting =
            waiting || (at != std::string::npos && at > 0 && ClosedOnItsLine(g, at, marker.size()));
      }
      FUZZ_CHECK(waiting, "%s is named, but no marker call of its sizes is in the program",
                 first.missing_font.c_str());
    }
    return 0;
  }

  for (int f = 0; f < 5; ++f) {
    bool later_marker = false;
    for (int later = f + 1; later < 5; ++later)
      later_marker = later_marker || g.find(kMarkers[spelling][later]) != std::string::npos;
    if (later_marker) continue;
    const std::string marker = kMarkers[spelling][f];
    const size_t at = out.find(marker);
    if (at == std::string::npos || at == 0) continue;
    FUZZ_CHECK(!ClosedOnItsLine(out, at, marker.size()),
               "a closed %s call at %zu was left unrewritten", marker.c_str(), at);
  }
  for (int f = 0; f < 5; ++f) CheckArrays(out, g, profile, f);
  CheckLines(out, gbk, profile, first.markers);

  const uint64_t bound = LengthBound(g, spelling);
  FUZZ_CHECK(out.size() <= bound, "%zu bytes out of a %zu-byte text, bound %llu", out.size(),
             g.size(), static_cast<unsigned long long>(bound));
  return 0;
}
