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

  // The first occurrence of the pattern, as text().find(pattern). The answer is kept up to
  // date through the edits below, so that asking again after an edit searches only where the
  // edit may have made or broken an occurrence, not the whole text from its start.
  size_t Find(const std::string& pattern);

  // Where the pattern stands in the text, scanning left to right, occurrences not
  // overlapping.
  std::vector<size_t> Occurrences(const std::string& pattern) const;

  // Replaces the occurrences of a pattern of that length at those places (as Occurrences
  // found them in the text as it is). Neither the pattern nor the replacement may hold a line
  // end: an occurrence then lies between two blocks, and the lines keep their numbers.
  void ReplaceAt(const std::vector<size_t>& places, size_t length, const std::string& replacement);
  void ReplaceAll(const std::string& pattern, const std::string& replacement) {
    ReplaceAt(Occurrences(pattern), pattern.size(), replacement);
  }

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

  // One change of the text: the bytes [old_at, old_at + removed) of the text before it became
  // added bytes at new_at of the text after it.
  struct Edit {
    size_t old_at, new_at, removed, added;
  };
  // A pattern asked for by Find, and what is known of it in the text.
  struct Found {
    std::string pattern;
    bool known;  // at is the first occurrence (npos: none); else none starts before from
    size_t at;
    size_t from;
  };
  // The patterns' answers brought up to the text after the edits (in text order).
  void Edited(const std::vector<Edit>& edits);
  // The first occurrence of the pattern that lies within [from, to) of the text.
  size_t FindWithin(const std::string& pattern, size_t from, size_t to) const;

  std::string text_;
  std::vector<Block> blocks_;
  std::vector<Found> found_;
};

#endif  // LUMO_CORE_PROGRAM_TEXT_H_
