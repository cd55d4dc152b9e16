/*
 * Turns the way a run ended into what the user is shown. Render takes the first row that fits the
 * ending, from the caller's tables in their order and then from the shared rows, and fills its
 * text with the ending's values; without a row, a step's ending falls back to its report.
 * Diagnosed has to come before Render, since it sets the step, line and hint that the row search
 * and the report read. Own words and system bytes stay separate pieces of a Text, because their
 * encodings may differ.
 */
#include "core/ending_table.h"

#include "core/diagnosis.h"
#include "core/texts.h"
#include "platform/host.h"

namespace ending {

namespace {

bool Ascii(const std::string& text) {
  // unsigned char matters: where char is signed, a byte from 0x80 up would be negative and pass
  // for ASCII.
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

// A row's kStepEnding stands for every ending of a step, and its kNone for any step. The reverse
// does not hold: an ending whose own step is kNone fits only rows with kNone.
bool Matches(const Row& row, const Ending& e) {
  const bool what = row.what == e.what || (row.what == What::kStepEnding && e.OfStep());
  return what && (row.step == Step::kNone || row.step == e.step);
}

// A path's end, which names the file, for a path too long to show whole.
std::string Tail(const std::string& path) {
  return path.size() > 300 ? "..." + path.substr(path.size() - 297) : path;
}

std::vector<std::string> ValuesOf(Fill fill, const Ending& e) {
  switch (fill) {
    case Fill::kNone:
      return {};
    case Fill::kPort:
      return {std::to_string(e.port)};
    case Fill::kPath:
      return {e.path};
    case Fill::kProgram:
      return {e.program};
    case Fill::kPortDeviceGroup:
      return {std::to_string(e.port), e.path, e.group};
    case Fill::kLongestPathAndTail:
      return {std::to_string(host::LongestPath()), Tail(e.path)};
    case Fill::kProgramPathStatus:
      return {e.program, e.path, std::to_string(e.status)};
    // For this fill, status and limit_ms carry a length and its limit, not an exit status and a
    // time.
    case Fill::kLengthAndLimit:
      return {std::to_string(e.status), std::to_string(e.limit_ms)};
    // Each byte of path is one character to name: "&^" becomes the single value "& 或 ^". The
    // joining word is GBK, which is why Render passes this value as own text.
    case Fill::kCharacters: {
      std::string named;
      for (char c : e.path) {
        if (!named.empty()) named += " 或 ";
        named += c;
      }
      return {named};
    }
  }
  return {};
}

void Append(Text* to, const Text& from) {
  for (const Text::Piece& p : from.pieces) to->pieces.push_back(p);
}

// The line that names a failed step's program and says what happened (GBK, its values as
// they came).
Text NamingLine(const Ending& e) {
  const std::string program = e.program.substr(0, 600);
  switch (e.what) {
    case What::kOutputPathTooLong:
      return Filled(kOutputPathTooLong,
                    {program, Tail(e.path), std::to_string(host::LongestPath())});
    case What::kNoOutput:
      return Filled(kProgramLeftNoOutput, {program, e.path.substr(0, 300)});
    case What::kCannotStart:
      return Filled(kCannotStartProgram, {program});
    case What::kTimedOut:  // whole seconds, rounded up
      // 1500 ms gives (1500 + 999) / 1000 = 2; an even 2000 also gives 2.
      return Filled(kProgramTimedOut, {program, std::to_string((e.limit_ms + 999) / 1000)});
    case What::kCrashed:
      return Filled(kProgramCrashed, {program, ExceptionCode(e.status)});
    default:
      return Filled(kProgramFailedSilently, {program, std::to_string(e.status)});
  }
}

}  // namespace

// Puts the values into the holes of a printf-like format, left to right. The conversion letter is
// skipped unread, so numbers must come as strings, and since only l and z are passed over before
// it, a format may hold no flag, width or precision. Values left over are ignored.
Text Filled(const char* format, const std::vector<std::string>& values, bool values_own) {
  Text text;
  std::string own;
  size_t next = 0;
  for (const char* p = format; *p; ++p) {
    // '%' is never the trail byte of a GBK character.
    if (*p != '%') {
      own += *p;
      continue;
    }
    const char* conversion = p + 1;
    while (*conversion == 'l' || *conversion == 'z') ++conversion;
    // "%%" gives one % and uses no value. When the values have run out, the % is kept and the rest
    // of the conversion follows as plain text, so an unfilled "%d" shows as it stands.
    if (*conversion == '%' || *conversion == '\0' || next >= values.size()) {
      own += '%';
      if (*conversion == '%') p = conversion;
      continue;
    }
    p = conversion;
    const std::string& value = values[next++];
    if (values_own || Ascii(value)) {
      own += value;
    } else {
      // The own words gathered so far must go out before the value, or the pieces would change
      // order.
      text.Own(own);
      own.clear();
      text.System(value);
    }
  }
  text.Own(own);
  return text;
}

bool CompilersOwnError(const Ending& e) {
  return e.what == What::kFailed && e.printed &&
         (e.step == Step::kCompile || e.step == Step::kLink);
}

std::string LeadLine(const Ending& e) {
  Diagnosis diagnosis;
  diagnosis.stage = e.step == Step::kLink ? Stage::kLink : Stage::kCompile;
  diagnosis.line = e.line;
  return ::LeadLine(diagnosis);
}

// Works on a copy and leaves any ending but a compiler's or linker's own failure as it was. The
// step may change: SDCC's single step comes in as kCompile and leaves as kLink when its first
// error is the linker's, so the lead line then speaks of the link.
Ending Diagnosed(Ending e, Toolchain toolchain, const std::string& program_file) {
  if (!CompilersOwnError(e)) return e;
  const Diagnosis diagnosis = Diagnose(
      toolchain, e.step == Step::kLink ? Stage::kLink : Stage::kCompile, program_file, e.own_text);
  e.step = diagnosis.stage == Stage::kLink ? Step::kLink : Step::kCompile;
  e.line = diagnosis.line;
  e.hint = diagnosis.hint;
  return e;
}

Text StepReport(const Ending& e) {
  Text text;
  if (CompilersOwnError(e)) {
    text.Own(LeadLine(e) + "\n");
    if (!e.hint.empty()) text.Own(e.hint + "\n");
  }
  text.System(e.report);
  // A program ended at its limit, or one that crashed, may have printed a good deal first:
  // what became of it is said all the same.
  const bool named = !e.printed || e.what == What::kTimedOut || e.what == What::kCrashed ||
                     e.what == What::kOutputPathTooLong;
  if (!named) return text;
  // The naming line must start on a line of its own; the test for empty comes first because back()
  // on an empty string is undefined.
  if (!e.report.empty() && e.report.back() != '\n') text.System("\n");
  Append(&text, NamingLine(e));
  return text;
}

namespace {

// Searched after the caller's tables, so a tool can override an ending with a row of its own. The
// kClosed row is needed although it shows nothing: without it, the ending of a step would fall
// through to the report.
const Row kEveryTool[] = {
    {What::kClosed, Step::kNone, nullptr, Words::kNothing},
    {What::kAnotherRun, Step::kNone, nullptr, Words::kText, kAnotherRun},
    {What::kToolFolderTooLong, Step::kNone, nullptr, Words::kText, kToolFolderTooLong, nullptr,
     Fill::kLengthAndLimit},
    {What::kFolderNameUnusable, Step::kNone, nullptr, Words::kText, kFolderNameUnusable, nullptr,
     Fill::kCharacters},
    {What::kFolderNotInCodePage, Step::kNone, nullptr, Words::kText, kFolderNotInCodePage},
    {What::kProgramPathTooLong, Step::kNone, nullptr, Words::kText, kUserProgramPathTooLong,
     nullptr, Fill::kLongestPathAndTail},
    {What::kProgramNotWritten, Step::kNone, nullptr, Words::kText, kUserProgramNotWritten, nullptr,
     Fill::kPath},
    {What::kProgramTooLarge, Step::kNone, nullptr, Words::kText, kUserProgramTooLarge, nullptr,
     Fill::kPath},
    {What::kFontMissing, Step::kNone, nullptr, Words::kText, kFontFileMissing, nullptr,
     Fill::kPath},
    {What::kProgramNotAFile, Step::kNone, nullptr, Words::kText, kUserProgramNotAFile, nullptr,
     Fill::kPath},
    {What::kProgramFileTooLarge, Step::kNone, nullptr, Words::kText, kUserProgramFileTooLarge,
     nullptr, Fill::kPath},
    {What::kImageIncomplete, Step::kNone, nullptr, Words::kText, kImageIncomplete, nullptr,
     Fill::kProgramPathStatus},
};

const Row kPorts[] = {
    {What::kPortMissing, Step::kNone, nullptr, Words::kText, kPortNotFound, kPortMissingNote,
     Fill::kPort, true},
    {What::kPortTaken, Step::kNone, nullptr, Words::kText, kPortNotFound, kPortTakenNote,
     Fill::kPort, true},
    {What::kPortNotOpened, Step::kNone, nullptr, Words::kText, kPortNotFound, nullptr, Fill::kPort,
     true},
    // A port refused to this user is there: the text says what to do, and no list helps.
    {What::kPortNotAllowed, Step::kNone, nullptr, Words::kText, kPortNotAllowed, nullptr,
     Fill::kPortDeviceGroup},
};

}  // namespace

const Table kPortRows = TableOf(kPorts);

Shown Render(std::initializer_list<Table> tables, const Ending& e) {
  Shown shown;
  const Row* row = nullptr;
  for (const Table& table : tables)
    for (size_t i = 0; i < table.count && !row; ++i)
      if (Matches(table.rows[i], e)) row = &table.rows[i];
  for (const Row& every : kEveryTool)
    if (!row && Matches(every, e)) row = &every;
  if (!row) {
    if (e.OfStep()) shown.text = StepReport(e);
    return shown;
  }
  shown.status = row->status;
  shown.port_help = row->port_help;
  shown.status_after = row->status_after;
  switch (row->words) {
    case Words::kNothing:
      break;
    case Words::kStepReport:
      shown.text = StepReport(e);
      break;
    case Words::kText:
      shown.text = Filled(row->text, ValuesOf(row->fill, e), row->fill == Fill::kCharacters);
      // The note is filled from the first value again, not from where the text stopped, so one
      // port number serves both.
      if (row->note) {
        shown.text.Own("\n");
        Append(&shown.text,
               Filled(row->note, ValuesOf(row->fill, e), row->fill == Fill::kCharacters));
      }
      break;
  }
  return shown;
}

}  // namespace ending
