// The user program's text while it is prepared, with the places of what the preparation
// inserted into it, so that the pupil's lines keep their numbers: every inserted block ends
// with a #line directive naming the line, in the program as the host wrote it, of the first
// byte after the block. The compilers' messages then name the pupil's own lines.
#ifndef LUMO_CORE_PROGRAM_TEXT_H_
#define LUMO_CORE_PROGRAM_TEXT_H_

#include <cstddef>
#include <string>
#include <vector>

class ProgramText {
 public:
  // The converted program behind the prefix; a prefix is followed by "#line 1", so that the
  // program's first line stays line 1.
  ProgramText(const std::string& prefix, std::string program);

  const std::string& text() const { return text_; }

  // Replaces every occurrence of the pattern, scanning left to right, occurrences not
  // overlapping. Neither may hold a line end: an occurrence then lies between two blocks,
  // and the lines keep their numbers.
  void ReplaceAll(const std::string& pattern, const std::string& replacement);

  // The line, in the program as the host wrote it, of the first of its bytes at or after the
  // split (the end of the program counts as a byte); a split inside an inserted block counts
  // as the block's.
  int LineAt(size_t split) const;

  // "#line N" and its line end.
  static std::string LineDirective(int line);

  // Inserts "\n" + array + "\n" + LineDirective(line) at the split; line is LineAt(split).
  void InsertArray(size_t split, const std::string& array, int line);
  // The size of what InsertArray inserts.
  static size_t ArrayBlockSize(size_t array_size, int line);

 private:
  // Text that the preparation inserted: its place, its size and the line of the program's
  // first byte after it. In text order; two blocks never touch (touching ones are one).
  struct Block {
    size_t at;
    size_t size;
    int line;
  };
  void Insert(size_t split, const std::string& block, int line);

  std::string text_;
  std::vector<Block> blocks_;
};

#endif  // LUMO_CORE_PROGRAM_TEXT_H_
