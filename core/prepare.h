// Preparation of the user program: UTF-8 to GBK, and every marker call that carries Chinese
// text rewritten to pass a character count and a glyph array inserted into the program.
#ifndef LUMO_CORE_PREPARE_H_
#define LUMO_CORE_PREPARE_H_

#include <array>
#include <string>

#include "base/ending.h"
#include "core/glyph.h"
#include "core/source_text.h"

// Which of the two marker spellings a board family uses.
enum class MarkerNaming { kShowFont, kDrawHanzi };

// Where the arrays of sizes 12 to 32 go.
enum class ArrayPlacement {
  kAfterHeader,  // after the include line of the board header
  kBeforeMain,   // right before "int main"
};

// The constants of the preparation stage for one board family.
struct TargetProfile {
  const char* name;                          // as lumoprep takes it
  const char* user_program;                  // relative to the tool folder
  const char* prefix;                        // put in front of the converted text
  std::array<const char*, 2> feature_words;  // nullptr where unused
  MarkerNaming naming;
  const char* size11_end_anchor;
  ArrayPlacement placement;
  const char* header;  // kAfterHeader: the board header's name
  GlyphDialect glyphs;
};

inline constexpr TargetProfile kStc8Profile{"stc8",
                                            "lumo\\main.c",
                                            "#define _STC8\n",
                                            {nullptr, nullptr},
                                            MarkerNaming::kShowFont,
                                            "void setup",
                                            ArrayPlacement::kAfterHeader,
                                            "STC8HX.h",
                                            kStc8Glyphs};
inline constexpr TargetProfile kVoiceProfile{
    "voice",    "asr-mcu\\main.c",           "",      {nullptr, nullptr}, MarkerNaming::kDrawHanzi,
    "int main", ArrayPlacement::kBeforeMain, nullptr, kRiscvGlyphs};
inline constexpr TargetProfile kCh32v103Profile{"ch32v103",
                                                "ch32v103\\main.cpp",
                                                "",
                                                {"HardwareSerial", "FreeRTOS"},
                                                MarkerNaming::kDrawHanzi,
                                                "int main",
                                                ArrayPlacement::kAfterHeader,
                                                "CH32V103.h",
                                                kRiscvGlyphs};
inline constexpr TargetProfile kCh57xProfile{"ch57x",
                                             "ch57x\\main.c",
                                             "",
                                             {"CH57X_BLEInit", nullptr},
                                             MarkerNaming::kDrawHanzi,
                                             "int main",
                                             ArrayPlacement::kAfterHeader,
                                             "CH57x_common.h",
                                             kRiscvGlyphs};

inline constexpr const TargetProfile* kTargetProfiles[] = {&kStc8Profile, &kVoiceProfile,
                                                           &kCh32v103Profile, &kCh57xProfile};

// What the stage leaves besides the rewritten file.
struct PreparedProgram {
  bool read = false;     // false: the user program could not be read and nothing was done
  bool written = false;  // the prepared program reached the file whole
  // The file is no regular file (a FIFO, a device, a folder), or larger than
  // kLargestUserProgram: it was not read, and the program must not be built.
  bool not_a_file = false;
  bool file_too_large = false;
  // The rewriting was stopped because the program grew past kLargestPreparedProgram; the file
  // is left as the host wrote it.
  bool too_large = false;
  // Byte position of the first occurrence of each feature word in the converted text,
  // -1 when absent or unused; in the order of TargetProfile::feature_words.
  std::array<int, 2> feature_positions{-1, -1};
  // The font file (its bare name: hzk.bin, ziku3.bin, HZK32) that a record could not be read
  // from, the first one; empty when every record was read. The rewriting stopped there: the
  // file is left as the host wrote it, and the program must not be built.
  std::string missing_font;
  // What the program's file was in (see DecodeUserProgram): UTF-8 or GBK; whether a UTF-8
  // byte-order mark was dropped; for UTF-8 with bytes that are not UTF-8 (each bad sequence
  // became '?'), the line of the first one, else 0.
  SourceEncoding encoding = SourceEncoding::kUtf8;
  bool utf16 = false;  // the file was UTF-16 (its byte-order mark said so)
  bool bom = false;
  int first_bad_line = 0;
  size_t bytes_read = 0;     // the program's file as read, every byte
  size_t bytes_written = 0;  // of the prepared program, the bytes that reached the file
  int markers = 0;           // marker calls rewritten (each with all its copies)
};

// A bound on the prepared program. Real programs stay far below it (200 calls of 249
// characters at 32 pixels are about 32 MB of arrays); a marker string that holds other marker
// calls makes every rewrite double the next one, and without a bound a program of a few
// kilobytes would fill the memory.
inline constexpr size_t kLargestPreparedProgram = size_t{64} << 20;
// A bound on the user program's file, checked before anything is read, converted or written.
inline constexpr size_t kLargestUserProgram = size_t{64} << 20;

// Rewrites the user program at path. Glyph fonts are read from the current folder. Every
// inserted block (the profile's prefix, each glyph array) is followed by a #line directive, so
// that the compilers name the lines of the program as the host wrote it. The prepared text is
// written once, when every marker call is rewritten, through host::ReplaceFileBytes: the file
// then holds the host's program or the prepared one, whole, never half of either.
// A program that cannot be opened is left alone (the compiler then reports the missing file);
// one that is no regular file or is larger than kLargestUserProgram, that could not be written
// back, grew too large, or needed a record that a font file could not give, must not be built:
// PreparationEnding says why, and the tools' ending tables show it.
PreparedProgram PrepareUserProgram(const TargetProfile& profile, const std::string& path);

// True when the tool must stop before its build: the program was read but not prepared whole.
inline bool MustNotBuild(const PreparedProgram& prepared) {
  return prepared.not_a_file || prepared.file_too_large ||
         (prepared.read &&
          (!prepared.written || prepared.too_large || !prepared.missing_font.empty()));
}

// How the preparation ended for the build: kOk when the program may be built (also when it
// could not be read: the compiler then reports the missing file), else why not, the profile's
// user program named in the path.
ending::Ending PreparationEnding(const TargetProfile& profile, const PreparedProgram& prepared);

// The preparation as a tool runs it before its build: a program whose path is past the longest
// path the system opens is not touched (kProgramPathTooLong: the compiler, which names it
// relative to the tool folder, would build the host's text unprepared); else
// PrepareUserProgram, and its PreparationEnding.
ending::Ending PrepareForBuild(const TargetProfile& profile, const std::string& path,
                               PreparedProgram* prepared);

#endif  // LUMO_CORE_PREPARE_H_
