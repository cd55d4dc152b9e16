#include "core/program_text.h"

#include <algorithm>
#include <iterator>
#include <string_view>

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

size_t ProgramText::Find(const std::string& pattern) {
  if (pattern.empty()) return 0;
  for (Found& found : found_) {
    if (found.pattern != pattern) continue;
    if (!found.known) {
      found.at = text_.find(pattern, found.from);
      found.known = true;
    }
    return found.at;
  }
  found_.push_back({pattern, true, text_.find(pattern), 0});
  return found_.back().at;
}

size_t ProgramText::FindWithin(const std::string& pattern, size_t from, size_t to) const {
  to = std::min(to, text_.size());
  if (from >= to || to - from < pattern.size()) return std::string::npos;
  const size_t at = std::string_view(text_).substr(from, to - from).find(pattern);
  return at == std::string::npos ? at : from + at;
}

// An occurrence in the text after the edits that is not an occurrence of the text before them,
// moved, overlaps what an edit added, or spans the place of an edit that added nothing: it
// starts within the pattern's length before an edit's end. An occurrence of the text before
// that an edit reached is gone.
void ProgramText::Edited(const std::vector<Edit>& edits) {
  if (edits.empty()) return;
  for (Found& found : found_) {
    const size_t k = found.pattern.size();
    // The first place at which an occurrence may have appeared or gone.
    const size_t lowest = edits.front().new_at >= k - 1 ? edits.front().new_at - (k - 1) : 0;
    if (!found.known) {
      found.from = std::min(found.from, lowest);  // nothing changed before the first edit
      continue;
    }
    // The first occurrence, moved by the edits before it, unless an edit reached it.
    size_t first = found.at;
    bool broken = false;
    if (first != std::string::npos) {
      long long shift = 0;
      for (const Edit& edit : edits) {
        if (edit.old_at >= found.at + k) break;
        if (edit.old_at + edit.removed > found.at) {  // it reached into the occurrence
          broken = true;
          break;
        }
        shift += static_cast<long long>(edit.added) - static_cast<long long>(edit.removed);
      }
      first = static_cast<size_t>(static_cast<long long>(found.at) + shift);
    }
    if (broken) {
      found.known = false;
      found.from = lowest;
      continue;
    }
    // A new occurrence before it.
    for (const Edit& edit : edits) {
      const size_t from = edit.new_at >= k - 1 ? edit.new_at - (k - 1) : 0;
      if (first != std::string::npos && from >= first) break;
      const size_t at = FindWithin(found.pattern, from, edit.new_at + edit.added + k - 1);
      if (at != std::string::npos && (first == std::string::npos || at < first)) first = at;
    }
    found.at = first;
  }
}

std::vector<size_t> ProgramText::Occurrences(const std::string& pattern) const {
  std::vector<size_t> places;
  if (pattern.empty()) return places;
  for (size_t at = text_.find(pattern); at != std::string::npos;
       at = text_.find(pattern, at + pattern.size()))
    places.push_back(at);
  return places;
}

void ProgramText::ReplaceAt(const std::vector<size_t>& places, size_t length,
                            const std::string& replacement) {
  if (places.empty()) return;
  std::string out;
  out.reserve(text_.size() - places.size() * length + places.size() * replacement.size());
  // An occurrence lies between two blocks (it holds no line end, every block begins with
  // one); each moves the blocks after it by the difference in length.
  std::vector<Edit> edits;
  edits.reserve(places.size());
  long long shift = 0;
  size_t block = 0;
  size_t from = 0;
  for (const size_t at : places) {
    for (; block < blocks_.size() && blocks_[block].at < at; ++block)
      blocks_[block].at = static_cast<size_t>(static_cast<long long>(blocks_[block].at) + shift);
    out.append(text_, from, at - from);
    edits.push_back({at, out.size(), length, replacement.size()});
    out += replacement;
    shift += static_cast<long long>(replacement.size()) - static_cast<long long>(length);
    from = at + length;
  }
  for (; block < blocks_.size(); ++block)
    blocks_[block].at = static_cast<size_t>(static_cast<long long>(blocks_[block].at) + shift);
  out.append(text_, from, std::string::npos);
  text_.swap(out);
  Edited(edits);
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
  Edited({{split, split, 0, block.size()}});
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
