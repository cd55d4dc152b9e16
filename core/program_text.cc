#include "core/program_text.h"

#include <algorithm>
#include <iterator>

#include "core/lines.h"

ProgramText::ProgramText(const std::string& prefix, std::string program) {
  if (prefix.empty()) {
    text_ = std::move(program);
    return;
  }
  const std::string head = prefix + LineDirective(1);
  text_.reserve(head.size() + program.size());
  text_ = head;
  text_ += program;
  blocks_.push_back({0, head.size(), 1});
}

void ProgramText::ReplaceAll(const std::string& pattern, const std::string& replacement) {
  std::string out;
  out.reserve(text_.size());
  // An occurrence lies between two blocks (it holds no line end, every block begins with
  // one); each moves the blocks after it by the difference in length.
  long long shift = 0;
  size_t block = 0;
  size_t from = 0;
  for (size_t at; (at = text_.find(pattern, from)) != std::string::npos;
       from = at + pattern.size()) {
    for (; block < blocks_.size() && blocks_[block].at < at; ++block)
      blocks_[block].at = static_cast<size_t>(static_cast<long long>(blocks_[block].at) + shift);
    out.append(text_, from, at - from);
    out += replacement;
    shift += static_cast<long long>(replacement.size()) - static_cast<long long>(pattern.size());
  }
  for (; block < blocks_.size(); ++block)
    blocks_[block].at = static_cast<size_t>(static_cast<long long>(blocks_[block].at) + shift);
  out.append(text_, from, std::string::npos);
  text_.swap(out);
}

int ProgramText::LineAt(size_t split) const {
  // The last block that starts before the split, or that starts at it.
  auto next = std::upper_bound(blocks_.begin(), blocks_.end(), split,
                               [](size_t at, const Block& b) { return at < b.at; });
  if (next != blocks_.begin() && std::prev(next)->at == split) return std::prev(next)->line;
  size_t from = 0;
  int line = 1;
  if (next != blocks_.begin()) {
    const Block& before = *std::prev(next);
    if (split <= before.at + before.size) return before.line;
    from = before.at + before.size;
    line = before.line;
  }
  // From there to the split the text is the program's own, and so is the byte at the split.
  const int after = split < text_.size() ? static_cast<unsigned char>(text_[split]) : -1;
  return line + static_cast<int>(LineEnds(text_.data() + from, text_.data() + split, after));
}

std::string ProgramText::LineDirective(int line) { return "#line " + std::to_string(line) + "\n"; }

size_t ProgramText::ArrayBlockSize(size_t array_size, int line) {
  return array_size + 2 + LineDirective(line).size();
}

void ProgramText::InsertArray(size_t split, const std::string& array, int line) {
  const std::string directive = LineDirective(line);
  std::string block;
  block.reserve(array.size() + 2 + directive.size());
  block += '\n';
  block += array;
  block += '\n';
  block += directive;
  Insert(split, block, line);
}

void ProgramText::Insert(size_t split, const std::string& block, int line) {
  split = std::min(split, text_.size());
  text_.reserve(text_.size() + block.size());  // one allocation of the exact size
  text_.insert(split, block);
  // The first block that reaches the split: the new text joins it when it touches it.
  auto it = std::lower_bound(blocks_.begin(), blocks_.end(), split,
                             [](const Block& b, size_t at) { return b.at + b.size < at; });
  auto later = it;
  if (it != blocks_.end() && it->at <= split) {
    it->size += block.size();
    later = std::next(it);
  } else {
    later = std::next(blocks_.insert(it, Block{split, block.size(), line}));
  }
  for (; later != blocks_.end(); ++later) later->at += block.size();
}
