// Preparation of the user program: UTF-8 to GBK, and every marker call that carries Chinese
// text rewritten to pass a character count and a glyph array inserted into the program.
#ifndef LUMO_SHARED_PREPARE_H_
#define LUMO_SHARED_PREPARE_H_

#include <array>
#include <string>

#include "glyph.h"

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
  const char* header;       // kAfterHeader: the board header's name
  int header_split_offset;  // kAfterHeader: from the header name's start to the next line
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
                                            10,
                                            kStc8Glyphs};
inline constexpr TargetProfile kVoiceProfile{"voice",
                                             "asr-mcu\\main.c",
                                             "",
                                             {nullptr, nullptr},
                                             MarkerNaming::kDrawHanzi,
                                             "int main",
                                             ArrayPlacement::kBeforeMain,
                                             nullptr,
                                             0,
                                             kRiscvGlyphs};
inline constexpr TargetProfile kCh32v103Profile{"ch32v103",
                                                "ch32v103\\main.cpp",
                                                "",
                                                {"HardwareSerial", "FreeRTOS"},
                                                MarkerNaming::kDrawHanzi,
                                                "int main",
                                                ArrayPlacement::kAfterHeader,
                                                "CH32V103.h",
                                                12,
                                                kRiscvGlyphs};
inline constexpr TargetProfile kCh57xProfile{"ch57x",
                                             "ch57x\\main.c",
                                             "",
                                             {"CH57X_BLEInit", nullptr},
                                             MarkerNaming::kDrawHanzi,
                                             "int main",
                                             ArrayPlacement::kAfterHeader,
                                             "CH57x_common.h",
                                             16,
                                             kRiscvGlyphs};

inline constexpr const TargetProfile* kTargetProfiles[] = {&kStc8Profile, &kVoiceProfile,
                                                           &kCh32v103Profile, &kCh57xProfile};

// What the stage leaves besides the rewritten file.
struct PreparedProgram {
  bool read = false;     // false: the user program could not be read and nothing was done
  bool written = false;  // every write-back succeeded
  // Byte position of the first occurrence of each feature word in the converted text,
  // -1 when absent or unused; in the order of TargetProfile::feature_words.
  std::array<int, 2> feature_positions{-1, -1};
};

// Rewrites the user program at path in place. Glyph fonts are read from the current folder.
// A program that cannot be read is left alone (the compiler then reports the missing file);
// one that was read but cannot be written back must not be built: the tools report it with
// UnwrittenProgramText.
PreparedProgram PrepareUserProgram(const TargetProfile& profile, const std::string& path);

// True when the tool must stop before its build: the program was read but not written back.
inline bool MustNotBuild(const PreparedProgram& prepared) {
  return prepared.read && !prepared.written;
}

// The report of such a program (GBK), naming the profile's user program.
std::string UnwrittenProgramText(const TargetProfile& profile);

#endif  // LUMO_SHARED_PREPARE_H_
