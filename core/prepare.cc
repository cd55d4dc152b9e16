#include "core/prepare.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/program_text.h"
#include "core/texts.h"
#include "platform/host.h"
#include "platform/run_log.h"

namespace {

// One family of marker calls. Index 0 of the spelled columns is MarkerNaming::kShowFont,
// index 1 kDrawHanzi. The call stem is the tail of the marker that the rewrite keeps.
struct MarkerFamily {
  const char* marker[2];
  const char* stem[2];
  const char* array_prefix;
  bool size11_insertion;  // else the profile's placement for sizes 12 to 32
  int glyph_size;         // index into kGlyphSizes: 11, 12, 16, 24, 32
};

// Processed in this order.
const MarkerFamily kMarkerFamilies[] = {
    {{"BadgeDisplay_hzs(\"", "BadgeDisplay_hzs(\""}, {"hzs(", "hzs("}, "hz11_", true, 0},
    {{"show_font12(\"", "draw_hanzi_12(\""}, {"font12(", "hanzi_12("}, "hz12_", false, 1},
    {{"show_font16(\"", "draw_hanzi_16(\""}, {"font16(", "hanzi_16("}, "hz16_", false, 2},
    {{"show_font24(\"", "draw_hanzi_24(\""}, {"font24(", "hanzi_24("}, "hz24_", false, 3},
    {{"show_font32(\"", "draw_hanzi_32(\""}, {"font32(", "hanzi_32("}, "hz32_", false, 4},
};

const size_t npos = std::string::npos;

// Size 11 goes before the end anchor that follows the first #include, or right before that
// #include when the anchor is missing. Whatever stands in front of the first #include (the
// user's own lines, the STC8 prefix) is kept.
size_t Size11Split(const TargetProfile& profile, ProgramText* program) {
  const size_t include = program->Find("#include");
  const size_t tail = include == npos ? 0 : include;
  const size_t anchor = program->text().find(profile.size11_end_anchor, tail);
  return anchor == npos ? tail : anchor;
}

// After the line of the board header's include. Without that header the arrays go right
// after the line of the first #include (still ahead of any code that draws them), or at the
// very start when the program includes nothing; a split inside the first line would break it.
size_t HeaderSplit(const TargetProfile& profile, ProgramText* program) {
  const std::string& text = program->text();
  const size_t header = program->Find(profile.header);
  // Past the name, its closing quote and the character after it: the line's end where the
  // include line ends there (in a CR LF file, between the CR and the LF).
  if (header != npos) return std::min(header + std::strlen(profile.header) + 2, text.size());
  const size_t include = program->Find("#include");
  if (include == npos) return 0;
  const size_t line_end = text.find('\n', include);
  return line_end == npos ? text.size() : line_end + 1;
}

size_t MainSplit(ProgramText* program) {
  const size_t main = program->Find("int main");
  return main == npos ? 0 : main;
}

// The searches from the text's start are the program's remembered ones (ProgramText::Find):
// a large program's steps would otherwise each search it again from its start.
size_t InsertionSplit(const TargetProfile& profile, const MarkerFamily& family,
                      ProgramText* program) {
  if (family.size11_insertion) return Size11Split(profile, program);
  if (profile.placement == ArrayPlacement::kAfterHeader) return HeaderSplit(profile, program);
  return MainSplit(program);
}

// The array's name: the prefix and two upper-case hex digits a byte of the marker text. When
// that is longer than the board's compiler takes, the name keeps the digits of the first
// kNamedBytes bytes and adds '_' and the 64-bit FNV-1a hash of the whole text in 16 digits: two
// texts then do not share an array, and no such name equals a name of the first form.
constexpr size_t kNamedBytes = 64;

std::string ArrayName(const GlyphDialect& dialect, const char* prefix, const std::string& body) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(body.data());
  std::string name = prefix;
  const size_t whole = name.size() + 2 * body.size();
  const bool cut = dialect.longest_name > 0 && whole > dialect.longest_name;
  const size_t named = cut ? kNamedBytes : body.size();
  name.resize(name.size() + 2 * named);
  HexEncode(bytes, &name[name.size() - 2 * named], static_cast<int>(named));
  if (!cut) return name;
  unsigned long long hash = 0xCBF29CE484222325ull;
  for (unsigned char b : body) hash = (hash ^ b) * 0x100000001B3ull;
  unsigned char hash_bytes[8];
  for (int i = 0; i < 8; ++i) hash_bytes[i] = static_cast<unsigned char>(hash >> (56 - 8 * i));
  char digits[16];
  HexEncode(hash_bytes, digits, 8);
  name += '_';
  name.append(digits, 16);
  return name;
}

enum class Rewrite { kDone, kRewritten, kTooLarge, kFontUnreadable };

// Rewrites the first marker of the family still in the text. kDone when the family is done:
// no marker left, a marker at position 0, or a marker whose string is not closed on its own
// line. kTooLarge when the rewrite would make the program larger than its bound: the size is
// worked out before the array is built, so that one long marker string cannot fill the
// memory on its way to the report. kFontUnreadable when a record of the array cannot be read
// from its font file. After either the step is dropped: the preparation stops, and nothing of
// the step reaches the file. A C string cannot span lines, so a quote on a later line belongs
// to other code (or to an array inserted before); taking it would swallow that text into the
// marker string.
//
// The loop over a family always ends: every step consumes the quote that follows the first
// marker, and a replacement (stem, digits, comma, name) never forms a new '("'.
Rewrite RewriteFirstMarker(const TargetProfile& profile, const MarkerFamily& family,
                           ProgramText* program) {
  const std::string& text = program->text();
  const int spelling = static_cast<int>(profile.naming);
  const size_t marker = program->Find(family.marker[spelling]);
  if (marker == npos || marker == 0) return Rewrite::kDone;
  const size_t open_quote = text.find('"', marker);
  const size_t close_quote = text.find_first_of("\"\r\n", open_quote + 1);
  if (close_quote == npos || text[close_quote] != '"') return Rewrite::kDone;

  const std::string body = text.substr(open_quote + 1, close_quote - open_quote - 1);
  const int n = static_cast<int>(body.size());
  const GlyphSize& glyphs = kGlyphSizes[family.glyph_size];
  const std::string stem = family.stem[spelling];
  const std::string call = stem + '"' + body + '"';
  const std::string name = ArrayName(profile.glyphs, family.array_prefix, body);
  const std::string replacement = stem + std::to_string(n / 2) + "," + name;
  const std::vector<size_t> places = program->Occurrences(call);
  const size_t calls = places.size();
  const size_t array_size = GlyphArrayLength(profile.glyphs, glyphs, name.size(), n);
  // The bound without the line directive first, which the split below decides.
  const size_t replaced = text.size() - calls * call.size() + calls * replacement.size();
  if (replaced + array_size + 2 > kLargestPreparedProgram) return Rewrite::kTooLarge;

  program->ReplaceAt(places, call.size(), replacement);
  const size_t split = InsertionSplit(profile, family, program);
  const int line = program->LineAt(split);
  if (program->text().size() + ProgramText::ArrayBlockSize(array_size, line) >
      kLargestPreparedProgram)
    return Rewrite::kTooLarge;
  bool unreadable = false;
  const std::string array =
      GlyphArray(profile.glyphs, glyphs, name, reinterpret_cast<const unsigned char*>(body.data()),
                 n, &unreadable);
  if (unreadable) return Rewrite::kFontUnreadable;
  program->InsertArray(split, array, line);
  return Rewrite::kRewritten;
}

}  // namespace

ending::Ending PreparationEnding(const TargetProfile& profile, const PreparedProgram& prepared) {
  if (!MustNotBuild(prepared)) return ending::Ending();
  using ending::What;
  if (!prepared.missing_font.empty())
    return ending::WithPath(What::kFontMissing, prepared.missing_font);
  return ending::WithPath(prepared.not_a_file       ? What::kProgramNotAFile
                          : prepared.file_too_large ? What::kProgramFileTooLarge
                          : prepared.too_large      ? What::kProgramTooLarge
                                                    : What::kProgramNotWritten,
                          profile.user_program);
}

ending::Ending PrepareForBuild(const TargetProfile& profile, const std::string& path,
                               PreparedProgram* prepared) {
  *prepared = PreparedProgram();
  if (host::PathTooLong(path)) {
    runlog::Note("preparation of " + host::ConsoleToUtf8(host::NativePath(path)) +
                 ": its path is past the longest path, so it is not built");
    return ending::WithPath(ending::What::kProgramPathTooLong, host::NativePath(path));
  }
  *prepared = PrepareUserProgram(profile, path);
  return PreparationEnding(profile, *prepared);
}

namespace {

PreparedProgram Prepare(const TargetProfile& profile, const std::string& path) {
  PreparedProgram result;
  std::string bytes;
  switch (host::ReadRegularFile(path, kLargestUserProgram, &bytes)) {
    case host::FileRead::kRead:
      break;
    case host::FileRead::kCannotOpen:
      return result;
    case host::FileRead::kNotAFile:
      result.not_a_file = true;
      return result;
    case host::FileRead::kTooLarge:
      result.file_too_large = true;
      return result;
  }
  result.read = true;

  result.bytes_read = bytes.size();
  SourceText source = DecodeUserProgram(std::move(bytes));
  result.encoding = source.encoding;
  result.utf16 = source.utf16;
  result.bom = source.bom;
  result.first_bad_line = source.first_bad_line;
  ProgramText program(profile.prefix, std::move(source.gbk));

  for (size_t i = 0; i < profile.feature_words.size(); ++i) {
    if (!profile.feature_words[i]) continue;
    const size_t at = program.text().find(profile.feature_words[i]);
    result.feature_positions[i] = at == npos ? -1 : static_cast<int>(at);
  }

  // Every marker step in memory; the file is written once at the end, so a program stopped
  // on its way (too large, a font file missing) keeps the host's text.
  for (const MarkerFamily& family : kMarkerFamilies) {
    for (;;) {
      const Rewrite rewrite = RewriteFirstMarker(profile, family, &program);
      if (rewrite == Rewrite::kDone) break;
      if (rewrite == Rewrite::kTooLarge) {
        result.too_large = true;
        return result;
      }
      if (rewrite == Rewrite::kFontUnreadable) {
        result.missing_font = kGlyphSizes[family.glyph_size].font_file;
        return result;
      }
      ++result.markers;
    }
  }
  result.written = host::ReplaceFileBytes(path, program.text(), &result.bytes_written);
  return result;
}

// What the program's file was in, for the run log.
std::string EncodingNote(const PreparedProgram& prepared) {
  if (prepared.encoding == SourceEncoding::kGbk) return "GBK (not UTF-8), taken as it is";
  std::string note = prepared.utf16 ? "UTF-16 (as its byte-order mark says), converted"
                     : prepared.bom ? "UTF-8 (its byte-order mark dropped)"
                                    : "UTF-8";
  if (prepared.first_bad_line > 0)
    note += " with bytes that are not UTF-8 from line " + std::to_string(prepared.first_bad_line) +
            " on (each bad sequence became '?')";
  return note;
}

// The preparation's line of the run log.
void Record(const TargetProfile& profile, const std::string& path,
            const PreparedProgram& prepared) {
  std::string line = "preparation of " + host::ConsoleToUtf8(host::NativePath(path)) + ": ";
  if (prepared.not_a_file || prepared.file_too_large) {
    runlog::Note(line + (prepared.not_a_file ? "it is no regular file" : "it is larger than ") +
                 (prepared.file_too_large ? std::to_string(kLargestUserProgram) + " bytes" : "") +
                 ", so it is not read and not built");
    return;
  }
  if (!prepared.read) {
    runlog::Note(line + "the program could not be read; the compiler reports it");
    return;
  }
  line += std::to_string(prepared.bytes_read) + " bytes read, " + EncodingNote(prepared) +
          ", marker calls rewritten: " + std::to_string(prepared.markers) + ", " +
          std::to_string(prepared.bytes_written) + " bytes written";
  std::string words;
  for (size_t i = 0; i < profile.feature_words.size(); ++i)
    if (prepared.feature_positions[i] >= 0)
      words += std::string(words.empty() ? "" : ", ") + profile.feature_words[i] + " at " +
               std::to_string(prepared.feature_positions[i]);
  if (!words.empty()) line += "; feature words: " + words;
  if (!prepared.written && prepared.missing_font.empty() && !prepared.too_large)
    line += "; the write-back failed, so it is not built";
  if (!prepared.missing_font.empty())
    line += "; stopped: the font file " + prepared.missing_font +
            " cannot be opened or does not hold a record it needs, so it is not built";
  if (prepared.too_large)
    line += "; stopped: the next rewrite would pass " + std::to_string(kLargestPreparedProgram) +
            " bytes, so it is not built";
  runlog::Note(line);
  runlog::Flush();
}

}  // namespace

PreparedProgram PrepareUserProgram(const TargetProfile& profile, const std::string& path) {
  const PreparedProgram prepared = Prepare(profile, path);
  Record(profile, path, prepared);
  return prepared;
}
