// What a failed compile or link means for the pupil: which stage failed, on which line of
// the pupil's program, and for the commonest mistakes what to do, read from what the
// compiler and linker printed. Pure text work: nothing here touches a file or a process.
//
// The messages are read line by line (a line end may be CRLF):
// - A message starts a line. Errors are
//   SDCC:    "<file>:<line>: error N: ...", "<file>:<line>: syntax error: ...",
//            "<file>:<line>:<col>: fatal error: ..." (its preprocessor), and the linker's
//            "?ASlink-Error-..." and "?ASlink-Warning-Undefined Global ..." (a missing
//            function fails the link, whatever the word says);
//   GCC, compile step: "<file>:<line>[:<col>]: error: ..." or "fatal error:", in English or
//            in GCC's Chinese ("错误：", "致命错误：", UTF-8 or GBK), and "<program>: error: ..."
//            of the driver;
//   GCC, link step: every line of ld or collect2 ("<program>: ...", "<file>:<line>: ...",
//            "<file>:(<section>+<offset>): ...") that is neither a warning nor the
//            "in function `f':" line before a message.
//   Warnings and notes are messages but never errors. <file> may hold a drive letter's
//   colon ("C:\LumoBlock\\ch32v103\main.cpp:5:3: error: ...").
// - The lines after a message that begin with a blank go on from it: GCC's source excerpt
//   and caret lines (at most kExcerptLines of them are read), SDCC's type lines.
//
// Which message says what:
// - The first error, in the order printed, decides the stage (SDCC: its linker's messages
//   are the link, all others the compile; GCC: the stage of the step that failed) and the
//   hint.
// - The line is that of the first error that names a line of the pupil's program (its file
//   name, compared without the folder and without regard to ASCII case); messages about
//   other files (the board headers) give no line. GCC's link step gives no line at all: ld
//   reads the line from the object's line table after linker relaxation has moved the code,
//   and on RISC-V names a line one or more before the call (line 6 for a call on line 7);
//   a wrong line would send the pupil to the wrong place.
// - The hint comes from the patterns of diagnosis.cc for the toolchain and stage, tried in
//   order on the first error's text (from the start of the text after its place; a pattern
//   about a function also wants its name called in the excerpt); the first that matches
//   decides. A compile error about another file than the pupil's gets no hint (the pupil
//   cannot change that file, and what there is to mend is not what it says), and neither
//   does a message in Chinese (the patterns are English): the compiler's own words already
//   say it. Each name that fills a hole of the hint must be a plain identifier
//   ([A-Za-z_][A-Za-z0-9_]*), else there is no hint: "undefined reference to `Led::on()'"
//   gets none.
// - Where nothing matches, or nothing in the text is an error, there is no hint and the
//   line is 0; the stage is then the failed step's.
//
// The line is the compiler's, of the program as the tool prepared it: the preparation puts
// lines in front (stcprog's "#define _STC8", the glyph arrays after the board header), so it
// is the pupil's line only where nothing was put before it.
#ifndef LUMO_CORE_DIAGNOSIS_H_
#define LUMO_CORE_DIAGNOSIS_H_

#include <cstddef>
#include <string>

enum class Toolchain { kSdcc, kGcc };
enum class Stage { kCompile, kLink };

struct Diagnosis {
  Stage stage = Stage::kCompile;  // the stage the first error belongs to
  int line = 0;                   // the pupil's line of the first error; 0 when none is named
  std::string hint;               // one sentence (GBK), empty when no pattern matched
};

// The patterns see at most this much of a message's line: libstdc++'s std::regex matches
// recursively, some 500 bytes of stack for each byte of text (these 256 need about 128 KB,
// 2 KB would need 1 MB), and no message the patterns know is longer.
inline constexpr size_t kMessageBytes = 256;
// The lines of the excerpt under a message that are looked at for a call of its name.
inline constexpr size_t kExcerptLines = 8;

// output: the failing step's own captured text, as the compiler wrote it (console bytes: on
// Windows the system code page, on Linux UTF-8). step_stage: the stage of the step that
// failed (SDCC's one step compiles and links, so for kSdcc its messages decide).
// program_file: the file name of the pupil's program ("main.c", "main.cpp"): only messages
// about that file give the line (errors in a board header do not).
Diagnosis Diagnose(Toolchain toolchain, Stage step_stage, const std::string& program_file,
                   const std::string& output);

// The lead line (GBK) for it: the stage, and the line when there is one.
std::string LeadLine(const Diagnosis& diagnosis);

#endif  // LUMO_CORE_DIAGNOSIS_H_
