// The diagnosis of a failed step, on arbitrary compiler output.
//
// The first input byte chooses the toolchain (bit 0: SDCC, GCC), the failed step's stage
// (bit 1: compile, link) and the program's file name (bits 2 and 3: main.c, main.cpp,
// MAIN.C, lumo\main.c); the rest is the output.
//
// Properties: the same input gives the same diagnosis; GCC's stage is the failed step's, and
// its link names no line; a line above 0 is spelled in the output between colons (leading
// zeros allowed); the hint is empty or one of the hint texts with every hole filled by a
// plain identifier that the output holds; the lead line is the one for the stage, with the
// line when there is one.
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/diagnosis.h"
#include "core/texts.h"
#include "fuzz_util.h"

namespace {

bool IsIdentifierChar(char c) {
  return c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Whether hint is the text with each %s filled by a plain identifier found in output.
bool FillsHint(const std::string& hint, const char* text, const std::string& output) {
  size_t at = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (c[0] == '%' && c[1] == 's') {
      ++c;
      // The name runs up to the text's next byte, a blank or a punctuation mark in every hint.
      size_t end = at;
      while (end < hint.size() && IsIdentifierChar(hint[end])) ++end;
      const std::string name = hint.substr(at, end - at);
      if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
      if (output.find(name) == std::string::npos) return false;
      at = end;
    } else {
      if (at >= hint.size() || hint[at] != *c) return false;
      ++at;
    }
  }
  return at == hint.size();
}

// Whether output spells the line between colons, leading zeros allowed.
bool SpellsLine(const std::string& output, int line) {
  const std::string number = std::to_string(line);
  for (size_t at = output.find(':'); at != std::string::npos; at = output.find(':', at + 1)) {
    size_t digits = at + 1;
    while (digits < output.size() && output[digits] == '0') ++digits;
    if (output.compare(digits, number.size(), number) == 0 &&
        digits + number.size() < output.size() && output[digits + number.size()] == ':')
      return true;
  }
  return false;
}

constexpr const char* kHints[] = {
    kHintUndeclared,      kHintSemicolonOrBrace,   kHintNoSuchFunctionDidYouMean,
    kHintNoSuchFunction,  kHintWrongArgumentCount, kHintDefinedTwice,
    kHintProgramTooLarge, kHintVariablesTooLarge,  kHintFunctionNotWritten,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const uint8_t choice = input.Byte();
  const Toolchain toolchain = choice & 1 ? Toolchain::kGcc : Toolchain::kSdcc;
  const Stage step = choice & 2 ? Stage::kLink : Stage::kCompile;
  static const char* const kFiles[] = {"main.c", "main.cpp", "MAIN.C", "lumo\\main.c"};
  const std::string file = kFiles[(choice >> 2) & 3];
  const std::string output = input.Rest();

  const Diagnosis diagnosis = Diagnose(toolchain, step, file, output);
  const Diagnosis again = Diagnose(toolchain, step, file, output);
  FUZZ_CHECK(again.stage == diagnosis.stage && again.line == diagnosis.line &&
                 again.hint == diagnosis.hint,
             "two diagnoses of the same output differ");

  if (toolchain == Toolchain::kGcc) {
    FUZZ_CHECK(diagnosis.stage == step, "GCC's stage is not the failed step's");
    FUZZ_CHECK(step == Stage::kCompile || diagnosis.line == 0, "GCC's link named line %d",
               diagnosis.line);
  }
  FUZZ_CHECK(diagnosis.line >= 0, "line %d", diagnosis.line);
  if (diagnosis.line > 0) {
    FUZZ_CHECK(SpellsLine(output, diagnosis.line), "line %d is not in the output", diagnosis.line);
  }

  if (!diagnosis.hint.empty()) {
    bool known = false;
    for (const char* text : kHints) known = known || FillsHint(diagnosis.hint, text, output);
    FUZZ_CHECK(known, "the hint is no hint text filled with the output's names: %s",
               diagnosis.hint.c_str());
  }

  const bool link = diagnosis.stage == Stage::kLink;
  char expected[128];
  if (diagnosis.line > 0) {
    std::snprintf(expected, sizeof expected, link ? kLinkErrorAtLine : kCompileErrorAtLine,
                  diagnosis.line);
  } else {
    std::snprintf(expected, sizeof expected, "%s", link ? kLinkError : kCompileError);
  }
  FUZZ_CHECK(LeadLine(diagnosis) == expected, "the lead line is not the stage's");
  return 0;
}
