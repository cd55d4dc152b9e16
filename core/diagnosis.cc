#include "core/diagnosis.h"

#include <iterator>
#include <regex>
#include <string_view>
#include <vector>

#include "base/formatted.h"
#include "core/texts.h"

namespace {

// --- The patterns --------------------------------------------------------------------------
// One row per message the hint is sure of, tried in order on the first error's text (from the
// start of the text after its place). A ' in a pattern stands for any quote mark the
// compilers put around a name: ' or ` (ld writes `name'), or U+2018 and U+2019 in UTF-8 or
// GBK (GCC in a UTF-8 or Chinese locale). Group n fills the hint's n-th %s. Beside each row
// is the recorded output of tests/support/diagnosis/ that proves it, or, where no recording
// has it as the first error, the written case of diagnosis_test.cc.
struct HintPattern {
  Toolchain toolchain;
  Stage stage;
  const char* pattern;
  const char* hint;
  // The first name is a function's only where the source excerpt under the message calls
  // it (GCC's excerpt: the line with a caret under the name).
  bool called = false;
};

constexpr HintPattern kHintPatterns[] = {
    // SDCC's compiler. Its error numbers are not matched: they differ between versions.
    {Toolchain::kSdcc, Stage::kCompile,  // sdcc-undeclared
     R"(error \d+: Undefined identifier '(\S+?)')", kHintUndeclared},
    // A syntax error names only the token it stopped at. A closing or opening brace, the end
    // of the file (the empty token) or a keyword that starts a statement or declaration is
    // what follows an unclosed statement or block; a name or a number may as well follow a
    // mistyped type or a missing parenthesis, so those get no hint (sdcc-semicolon,
    // sdcc-parenthesis).
    {Toolchain::kSdcc, Stage::kCompile,  // sdcc-semicolon-block, -keyword, sdcc-brace, -end
     R"(syntax error: token -> '(?:\}|\{||if|while|for|do|switch|return|break|continue|)"
     R"(int|char|short|long|unsigned|signed|float|double|void|const|static|volatile|)"
     R"(struct|union|enum)' ; )",
     kHintSemicolonOrBrace},
    {Toolchain::kSdcc, Stage::kCompile,  // sdcc-twice-var, sdcc-twice-board
     R"(error \d+: Duplicate symbol '(\S+?)')", kHintDefinedTwice},
    {Toolchain::kSdcc, Stage::kCompile,  // sdcc-twice-func
     R"(error \d+: function '(\S+?)' already has body)", kHintDefinedTwice},
    // SDCC's linker. C symbols carry a leading underscore.
    {Toolchain::kSdcc, Stage::kLink,  // sdcc-rom
     R"(\?ASlink-Error-Insufficient ROM/EPROM/FLASH memory)", kHintProgramTooLarge},
    {Toolchain::kSdcc, Stage::kLink,  // sdcc-ram
     R"(\?ASlink-Error-Could not get \d+ consecutive bytes? in internal RAM )",
     kHintVariablesTooLarge},
    {Toolchain::kSdcc, Stage::kLink,  // sdcc-xram
     R"(\?ASlink-Error-Insufficient EXTERNAL RAM memory)", kHintVariablesTooLarge},
    {Toolchain::kSdcc, Stage::kLink,  // sdcc-undefined, sdcc-no-loop, sdcc-nofunc-noargs
     R"(\?ASlink-Warning-Undefined Global '_(\S+?)')", kHintFunctionNotWritten},

    // GCC's compiler, C++ and C. A name not declared is a function only where the source
    // excerpt under the message calls it.
    {Toolchain::kGcc, Stage::kCompile,  // gcc-nofunc-didyoumean
     R"(error: '(\S+?)' was not declared in this scope; did you mean '(\S+?)'\?)",
     kHintNoSuchFunctionDidYouMean, true},
    {Toolchain::kGcc, Stage::kCompile,  // gcc-nofunc
     R"(error: '(\S+?)' was not declared in this scope)", kHintNoSuchFunction, true},
    {Toolchain::kGcc, Stage::kCompile,  // gcc-undeclared, gcc-undeclared-didyoumean
     R"(error: '(\S+?)' was not declared in this scope)", kHintUndeclared},
    {Toolchain::kGcc, Stage::kCompile,  // gcc-ch57-undeclared
     R"(error: '(\S+?)' undeclared )", kHintUndeclared},
    // "expected ';' before ')' token" follows a parenthesis too many: no hint
    // (gcc-parenthesis).
    {Toolchain::kGcc, Stage::kCompile,  // gcc-semicolon, gcc-semicolon-block
     R"(error: expected ';' before '(?:\w+|\})')", kHintSemicolonOrBrace},
    {Toolchain::kGcc, Stage::kCompile,  // gcc-semicolon-declaration
     R"(error: expected ',' or ';' before '\w+')", kHintSemicolonOrBrace},
    {Toolchain::kGcc, Stage::kCompile,  // gcc-brace, gcc-brace-else
     R"(error: expected '\}' (?:at end of input|before '\w+'))", kHintSemicolonOrBrace},
    {Toolchain::kGcc, Stage::kCompile,  // gcc-ch57-brace
     R"(error: expected declaration or statement at end of input)", kHintSemicolonOrBrace},
    // C++ quotes the declaration ('void digitalWrite(uint8_t, uint8_t)', 'int count',
    // 'unsigned char buffer [10]'), C the name alone; the name is what stands after the type,
    // before the array bounds or the parameters.
    {Toolchain::kGcc, Stage::kCompile,  // gcc-args-few, gcc-args-many, gcc-ch57-args
     R"(error: too (?:few|many) arguments to function )"
     R"('(?:[\w:<>, *&]*[ *&])?([A-Za-z_]\S*?)(?: \[\w*\])*(?:\(.*\))?')",
     kHintWrongArgumentCount},
    {Toolchain::kGcc, Stage::kCompile,  // gcc-twice-var, -func, -local, gcc-ch57-twice-var
     R"(error: re(?:definition|declaration) of )"
     R"('(?:[\w:<>, *&]*[ *&])?([A-Za-z_]\S*?)(?: \[\w*\])*(?:\(.*\))?')",
     kHintDefinedTwice},

    // GCC's linker. C++ names carry their parameters: the name is what stands before them.
    {Toolchain::kGcc, Stage::kLink,  // gcc-undefined, gcc-ch57-nofunc, gcc-voice-nofunc
     R"(undefined reference to '(\S+?)(?:\(.*\))?')", kHintFunctionNotWritten},
    {Toolchain::kGcc, Stage::kLink,  // gcc-twice-board
     R"(multiple definition of '(\S+?)(?:\(.*\))?')", kHintDefinedTwice},
    {Toolchain::kGcc, Stage::kLink,  // gcc-rom, gcc-ch57-rom, gcc-rom-apostrophes
     R"(.+? section '\S+?' will not fit in region 'FLASH')", kHintProgramTooLarge},
    // ld's summary, after the line of the section that did not fit (the first error where it
    // comes alone).
    {Toolchain::kGcc, Stage::kLink,  // written: "region `FLASH' overflowed alone"
     R"(region 'FLASH' overflowed by )", kHintProgramTooLarge},
    {Toolchain::kGcc, Stage::kLink,  // gcc-ram, gcc-voice-ram
     R"(.+? section '\S+?' will not fit in region 'RAM')", kHintVariablesTooLarge},
    {Toolchain::kGcc, Stage::kLink,  // written: "ld's warning first"
     R"(region 'RAM' overflowed by )", kHintVariablesTooLarge},
};

// What a ' of a pattern stands for.
constexpr char kAnyQuote[] = "(?:'|`|\xE2\x80\x98|\xE2\x80\x99|\xA1\xAE|\xA1\xAF)";

struct CompiledPattern {
  const HintPattern* row;
  std::regex regex;
};

const std::vector<CompiledPattern>& CompiledPatterns() {
  static const std::vector<CompiledPattern> compiled = [] {
    std::vector<CompiledPattern> all;
    for (const HintPattern& row : kHintPatterns) {
      std::string pattern;
      for (const char* c = row.pattern; *c != '\0'; ++c) {
        if (*c == '\'')
          pattern += kAnyQuote;
        else
          pattern += *c;
      }
      all.push_back({&row, std::regex(pattern, std::regex::ECMAScript | std::regex::optimize)});
    }
    return all;
  }();
  return compiled;
}

// --- Reading the messages ------------------------------------------------------------------
bool StartsWith(std::string_view text, std::string_view head) {
  return text.substr(0, head.size()) == head;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsIdentifierChar(char c) {
  return IsDigit(c) || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The words that open an error's text: English, and GCC's Chinese in UTF-8 and in GBK.
constexpr std::string_view kErrorWords[] = {
    "error",
    "fatal error",
    "syntax error",
    "internal compiler error",
    u8"错误",
    u8"致命错误",
    "\xB4\xED\xCE\xF3",                  // 错误 in GBK
    "\xD6\xC2\xC3\xFC\xB4\xED\xCE\xF3",  // 致命错误 in GBK
};
// Those of a warning or a note, which the link step's lines may carry too.
constexpr std::string_view kNotErrorWords[] = {
    "warning", "note", u8"警告", u8"附注", "\xBE\xAF\xB8\xE6", "\xB8\xBD\xD7\xA2",
};

bool OpensWithAny(std::string_view text, const std::string_view* words, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (StartsWith(text, words[i])) return true;
  return false;
}

bool IsErrorText(std::string_view text) {
  return OpensWithAny(text, kErrorWords, std::size(kErrorWords));
}

bool IsWarningText(std::string_view text) {
  return OpensWithAny(text, kNotErrorWords, std::size(kNotErrorWords));
}

// ld's line before the messages about one function: "main.o: in function `main':" (older:
// "In function"), in English or Chinese.
bool IsFunctionContext(std::string_view text) {
  const bool ends_the_line = (!text.empty() && text.back() == ':') ||
                             (text.size() >= 3 && text.substr(text.size() - 3) == u8"：");
  return ends_the_line && (text.find("in function ") != std::string_view::npos ||
                           text.find("In function ") != std::string_view::npos ||
                           text.find(u8"在函数") != std::string_view::npos);
}

// The file of a message without its folders.
std::string_view BaseName(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool SameFileName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// A message line: where it is about (a file and line, or a program's name, or neither) and
// its text after that.
struct MessageLine {
  bool error = false;
  Stage stage = Stage::kCompile;
  std::string_view file;  // empty when it names no file and line
  int line = 0;
  std::string_view text;
};

// "<file>:<line>:" or "<file>:<line>:<column>:" and a blank: the first colon followed by
// digits and a colon ends the file, so a drive letter's colon stays part of it.
bool ReadPlace(std::string_view line, std::string_view* file, int* number, std::string_view* text) {
  for (size_t colon = line.find(':'); colon != std::string_view::npos;
       colon = line.find(':', colon + 1)) {
    size_t end = colon + 1;
    while (end < line.size() && IsDigit(line[end])) ++end;
    if (colon == 0 || end == colon + 1 || end >= line.size() || line[end] != ':') continue;
    if (end - colon - 1 > 9) return false;  // no line of a program
    *file = line.substr(0, colon);
    *number = std::stoi(std::string(line.substr(colon + 1, end - colon - 1)));
    size_t at = end + 1;
    size_t column = at;
    while (column < line.size() && IsDigit(line[column])) ++column;
    if (column > at && column < line.size() && line[column] == ':') at = column + 1;
    if (at < line.size() && line[at] == ' ') ++at;
    *text = line.substr(at);
    return true;
  }
  return false;
}

// "<program>: <text>", the program named by a path whose last part has no blank.
bool ReadProgram(std::string_view line, std::string_view* text) {
  const size_t colon = line.find(": ");
  if (colon == std::string_view::npos || colon == 0) return false;
  const std::string_view name = BaseName(line.substr(0, colon));
  if (name.empty() || name.find(' ') != std::string_view::npos) return false;
  *text = line.substr(colon + 2);
  return true;
}

// Reads one line as a message of the toolchain's step; false when it is none (a line that
// goes on from a message, or any other text). A line that begins with a blank is never one.
bool ReadMessage(Toolchain toolchain, Stage step_stage, std::string_view line,
                 MessageLine* message) {
  if (line.empty() || line[0] == ' ' || line[0] == '\t') return false;
  *message = MessageLine();
  if (toolchain == Toolchain::kSdcc) {
    if (StartsWith(line, "?ASlink-")) {
      message->stage = Stage::kLink;
      message->error = StartsWith(line, "?ASlink-Error-") ||
                       StartsWith(line, "?ASlink-Warning-Undefined Global ");
      message->text = line;
      return true;
    }
    if (!ReadPlace(line, &message->file, &message->line, &message->text)) return false;
    message->error = IsErrorText(message->text);
    return true;
  }
  message->stage = step_stage;
  const bool placed = ReadPlace(line, &message->file, &message->line, &message->text);
  if (!placed && !ReadProgram(line, &message->text)) return false;
  if (step_stage == Stage::kCompile) {
    message->error = IsErrorText(message->text);
  } else {
    message->error = !IsWarningText(message->text) && !IsFunctionContext(message->text);
  }
  return true;
}

// A plain identifier: the only text that may fill a hole of a hint.
bool IsPlainIdentifier(const std::string& name) {
  if (name.empty() || IsDigit(name[0])) return false;
  for (char c : name)
    if (!IsIdentifierChar(c)) return false;
  return true;
}

// Whether a line of source calls name: the name, not part of a longer one, then blanks and
// an opening parenthesis.
bool Calls(std::string_view line, const std::string& name) {
  for (size_t at = line.find(name); at != std::string_view::npos; at = line.find(name, at + 1)) {
    if (at > 0 && IsIdentifierChar(line[at - 1])) continue;
    size_t after = at + name.size();
    while (after < line.size() && (line[after] == ' ' || line[after] == '\t')) ++after;
    if (after < line.size() && line[after] == '(') return true;
  }
  return false;
}

// The hint of the first pattern that matches text (the message's own line) and, where the
// pattern asks, whose name the excerpt calls; its holes filled. Empty when none matches or
// the names it took are not all plain identifiers.
std::string HintFor(Toolchain toolchain, Stage stage, const std::string& text,
                    const std::vector<std::string_view>& excerpt) {
  for (const CompiledPattern& pattern : CompiledPatterns()) {
    if (pattern.row->toolchain != toolchain || pattern.row->stage != stage) continue;
    std::smatch match;
    if (!std::regex_search(text, match, pattern.regex, std::regex_constants::match_continuous))
      continue;
    if (pattern.row->called) {
      bool called = false;
      for (std::string_view line : excerpt) called = called || Calls(line, match[1].str());
      if (!called) continue;
    }
    std::string hint;
    size_t group = 1;
    for (const char* c = pattern.row->hint; *c != '\0'; ++c) {
      if (c[0] == '%' && c[1] == 's') {
        const std::string name = group < match.size() ? match[group].str() : std::string();
        if (!IsPlainIdentifier(name)) return std::string();
        hint += name;
        ++group;
        ++c;
      } else {
        hint += *c;
      }
    }
    return hint;
  }
  return std::string();
}

}  // namespace

Diagnosis Diagnose(Toolchain toolchain, Stage step_stage, const std::string& program_file,
                   const std::string& output) {
  Diagnosis diagnosis;
  diagnosis.stage = step_stage;
  const std::string_view program = BaseName(program_file);
  // The lines, without their line ends.
  std::vector<std::string_view> lines;
  for (size_t at = 0; at < output.size();) {
    size_t end = output.find('\n', at);
    if (end == std::string::npos) end = output.size();
    std::string_view line(output.data() + at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    at = end + 1;
  }

  bool first_found = false;
  bool line_found = false;
  for (size_t i = 0; i < lines.size() && !(first_found && line_found); ++i) {
    MessageLine message;
    if (!ReadMessage(toolchain, step_stage, lines[i], &message) || !message.error) continue;
    const bool about_program =
        !message.file.empty() && SameFileName(BaseName(message.file), program);
    const bool link = message.stage == Stage::kLink;
    if (!line_found && about_program && message.line > 0 &&
        !(toolchain == Toolchain::kGcc && link)) {
      diagnosis.line = message.line;
      line_found = true;
    }
    if (first_found) continue;
    first_found = true;
    diagnosis.stage = message.stage;
    if (!link && !about_program) continue;
    // The lines that go on from the message: GCC's source excerpt.
    std::vector<std::string_view> excerpt;
    for (size_t k = i + 1; k < lines.size() && excerpt.size() < kExcerptLines; ++k) {
      const std::string_view next = lines[k];
      if (next.empty() || (next[0] != ' ' && next[0] != '\t')) break;
      excerpt.push_back(next);
    }
    diagnosis.hint = HintFor(toolchain, message.stage,
                             std::string(message.text.substr(0, kMessageBytes)), excerpt);
  }
  return diagnosis;
}

std::string LeadLine(const Diagnosis& diagnosis) {
  const bool link = diagnosis.stage == Stage::kLink;
  if (diagnosis.line <= 0) return link ? kLinkError : kCompileError;
  return Formatted(link ? kLinkErrorAtLine : kCompileErrorAtLine, diagnosis.line);
}
