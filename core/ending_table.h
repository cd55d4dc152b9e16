// A tool's table of endings: for each way a run can end, what the pupil sees. A row names the
// ending (and the step, where it matters), the status line while its message shows and
// after it, and the message: a text of the tools' own with the ending's details in its holes,
// or the failed step's report. Every tool has one such table (its endings file); Render reads
// it, and the tool shows what Render gives and records the ending in the run log.
#ifndef LUMO_CORE_ENDING_TABLE_H_
#define LUMO_CORE_ENDING_TABLE_H_

#include <cstddef>
#include <initializer_list>
#include <string>

#include "base/ending.h"
#include "core/diagnosis.h"

namespace ending {

// What fills the holes of a row's texts, in order.
enum class Fill {
  kNone,
  kPort,                // %d: the port's number
  kPath,                // %s: the path
  kProgram,             // %s: the program
  kPortDeviceGroup,     // %d %s %s: the port, its device, the group
  kLongestPathAndTail,  // %zu %s: the longest path the system opens, the path's end
  kProgramPathStatus,   // %s %s %d: the program, the path, the status
  kLengthAndLimit,      // %d %lu: the status (a length) and the limit
  kCharacters,          // %s: the path's characters, each named ("% 或 ;"), one of our texts
};

// What a row shows.
enum class Words {
  kNothing,     // no message
  kText,        // the row's text and note, their holes filled
  kStepReport,  // the failed step's report (StepReport)
};

struct Row {
  What what;           // kStepEnding: every one of a step's own endings
  Step step;           // Step::kNone: whatever the step
  const char* status;  // the status line while the message shows; nullptr: it stays
  Words words;
  const char* text = nullptr;  // kText
  const char* note = nullptr;  // kText: a line after the text, or nullptr
  Fill fill = Fill::kNone;
  bool port_help = false;              // the PC's serial ports follow
  const char* status_after = nullptr;  // the status line once the message is closed
};

// What the pupil sees of an ending.
struct Shown {
  const char* status = nullptr;
  Text text;  // empty: no message
  bool port_help = false;
  const char* status_after = nullptr;
};

// A table, or a part of one that several tools share.
struct Table {
  const Row* rows;
  size_t count;
};
template <size_t N>
constexpr Table TableOf(const Row (&rows)[N]) {
  return {rows, N};
}

// The rows the window tools share: the port that cannot be opened (missing, taken, refused to
// this user), with the PC's serial ports after the message.
extern const Table kPortRows;

// The first row of the tables, in order, that matches the ending, rendered. After them come
// the rows of every tool: the pupil closed the tool (nothing shown), and why the program is
// not built (its path too long, not written back, grown too large, a font file missing). An
// ending no row names shows the step's report when it is a step's own ending, and nothing
// otherwise.
Shown Render(std::initializer_list<Table> tables, const Ending& e);

// A compiler's or linker's own error: a compile or link step that failed with words of its
// own. Its report begins with the lead line, and the hint when there is one.
bool CompilersOwnError(const Ending& e);
// The lead line of such an error (GBK): the stage, what to do, the pupil's line when known.
std::string LeadLine(const Ending& e);
// The ending with what the compiler's own words say of it (core/diagnosis.h): the stage that
// failed (SDCC links in its compile step), the pupil's line and the hint. Any other ending
// comes back as it is. program_file is the pupil's program's file name ("main.c").
Ending Diagnosed(Ending e, Toolchain toolchain, const std::string& program_file);

// A failed step's report: the lead line and the hint of a compiler's own error; what the
// steps printed (as far as the step's capacity reads it),
// then, when the failed step printed nothing itself, ran past its limit (said in seconds),
// crashed (with the exception code), or left its file past the longest path, one line that
// names its program and says what happened.
Text StepReport(const Ending& e);

// The format (GBK, with %s, %d, %lu and %zu holes) filled with the values, in order: the
// format's own bytes as own pieces, each value as a piece of the system's (own when it is
// plain ASCII, which reads the same in every encoding).
// values_own: the values are the tools' own text (GBK) whatever bytes they hold.
Text Filled(const char* format, const std::vector<std::string>& values, bool values_own = false);

}  // namespace ending

#endif  // LUMO_CORE_ENDING_TABLE_H_
