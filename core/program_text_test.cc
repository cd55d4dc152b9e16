// ProgramText's remembered searches: after any sequence of replacements and inserted arrays,
// Find gives what a search of the whole text from its start gives, for patterns that the edits
// make, break, move or leave alone.
#include "core/program_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Pieces the texts and the edits are made of: the searched patterns, their parts (so that
// edits join them into new occurrences or cut old ones) and other text.
const char* const kPieces[] = {"int main", "int ",     "in",   "t m",  "main",        "ain",
                               " ",        "#include", "#inc", "lude", "hanzi_16(\"", "\")",
                               "\"",       "x",        "(",    ";",    "\n"};
const char* const kPatterns[] = {"int main", "#include", "hanzi_16(\"", "in", "nt main(", "x"};

std::string Pieces(std::mt19937* random, int count) {
  std::string text;
  std::uniform_int_distribution<size_t> piece(0, std::size(kPieces) - 1);
  for (int i = 0; i < count; ++i) text += kPieces[piece(*random)];
  return text;
}

TEST(ProgramTextFind, AgreesWithASearchFromTheStartAfterEveryEdit) {
  std::mt19937 random(20240611);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ProgramText program(round % 2 ? "#define _STC8\n" : "",
                        Pieces(&random, std::uniform_int_distribution<int>(0, 40)(random)));
    for (int step = 0; step < 12; ++step) {
      // Some patterns are asked for between the edits, each at its own time.
      for (const char* pattern : kPatterns) {
        if (random() % 3 == 0) continue;
        ASSERT_EQ(program.Find(pattern), program.text().find(pattern))
            << "pattern \"" << pattern << "\" in \"" << program.text() << "\"";
      }
      if (random() % 2) {
        // A replacement of a pattern made of pieces, by one without a line end.
        std::string from = Pieces(&random, 1 + static_cast<int>(random() % 2));
        std::string to = Pieces(&random, static_cast<int>(random() % 3));
        if (from.find('\n') != std::string::npos) from = "in";
        for (char& c : to)
          if (c == '\n') c = ' ';
        program.ReplaceAll(from, to);
      } else {
        const size_t split = random() % (program.text().size() + 1);
        program.InsertArray(split, Pieces(&random, static_cast<int>(random() % 4)),
                            program.LineAt(split));
      }
    }
    for (const char* pattern : kPatterns)
      EXPECT_EQ(program.Find(pattern), program.text().find(pattern)) << pattern;
  }
}

TEST(ProgramTextReplace, ReplacesTheOccurrencesLeftToRightWithoutOverlap) {
  ProgramText program("", "aaaaa hanzi_16(\"x\") aaa");
  EXPECT_EQ(program.Occurrences("aa"), (std::vector<size_t>{0, 2, 20}));
  program.ReplaceAll("aa", "b");
  EXPECT_EQ(program.text(), "bba hanzi_16(\"x\") ba");
  program.ReplaceAll("hanzi_16(\"x\"", "hanzi_16(0,hz16_78");
  EXPECT_EQ(program.text(), "bba hanzi_16(0,hz16_78) ba");
  EXPECT_TRUE(program.Occurrences("zz").empty());
}

}  // namespace
