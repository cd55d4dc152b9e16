// The pupils' programs that the end-to-end tests write, each typed once: for every board
// family a program that draws 你好 at 16 px (the preparation gives it the glyph array
// hz16_C4E3BAC3), programs without Chinese text, programs for the real toolchains, and the
// programs that the real compilers reject. All UTF-8, as the host writes them.
#ifndef LUMO_TESTS_E2E_PROGRAMS_H_
#define LUMO_TESTS_E2E_PROGRAMS_H_

#include <string>

namespace e2e {

// A board family: where the host writes the pupil's program, the profile lumoprep prepares
// it with, and the pieces a program of the family is made of.
struct Family {
  const char* profile;       // stc8, voice, ch32v103, ch57x
  const char* user_program;  // relative to the tool folder
  const char* header;        // the include line of the board header
  const char* marker;        // the stem of the marker names: <marker>12 ... <marker>32
  const char* main_line;     // the line that opens the program's entry function
  const char* hello;         // a program that draws 你好 at 16 px
};

extern const Family kStc8;
extern const Family kVoice;
extern const Family kCh32;
extern const Family kCh57;
inline const Family* const kFamilies[] = {&kStc8, &kVoice, &kCh32, &kCh57};

// The name of the glyph array that the preparation makes for 你好 at 16 px.
inline constexpr char kHelloArray[] = "hz16_C4E3BAC3";

// Programs without Chinese text.
extern const char kStcPlain[];
extern const char kVoicePlain[];

// A line that makes a CH57x program call CH57X_BLEInit, so that it links the BLE library.
extern const char kCh57BleCall[];

// For the real RISC-V toolchain: a CH32V103 program drawing 你好 at 16 px and 校园 at 12 px;
// a CH57x program drawing 好 at 24 px (hz24_BAC3), calling CH57X_BLEInit when ble.
extern const char kCh32Drawing[];
std::string Ch57Drawing(bool ble);

// Programs the real compilers reject.
extern const char kStcSyntaxError[];        // SDCC: "syntax error"
extern const char kStcUndefinedFunction[];  // compiles; the link fails on "missing"
extern const char kVoiceSyntaxError[];
extern const char kCh57UndeclaredCall[];  // calls undeclared_call

// Mistakes whose messages the diagnosis reads; a compile mistake's line holds the word
// "mistake".
extern const char kStcUndeclaredName[];      // SDCC: uses wait_time, declared nowhere
extern const char kStcTooLarge[];            // SDCC: 80000 bytes of constants
extern const char kCh32MisspeltCall[];       // GCC: calls dealy for delay
extern const char kCh32UnwrittenFunction[];  // GCC: declares blink(int), never writes it
extern const char kCh32TooLarge[];           // GCC: 70000 bytes of constants

}  // namespace e2e

#endif  // LUMO_TESTS_E2E_PROGRAMS_H_
