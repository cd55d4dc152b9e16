/*
 * Counts the LFs, then adds each CR that no LF follows, so a CR LF pair counts once.
 */
#include "core/lines.h"

#include <algorithm>
#include <cstring>

size_t LineEnds(const char* begin, const char* end, int next) {
  size_t count = static_cast<size_t>(std::count(begin, end, '\n'));
  for (const char* cr = begin; cr < end; ++cr) {
    cr = static_cast<const char*>(std::memchr(cr, '\r', static_cast<size_t>(end - cr)));
    if (!cr) break;
    const int after = cr + 1 < end ? static_cast<unsigned char>(cr[1]) : next;
    if (after != '\n') ++count;
  }
  return count;
}

int LineOf(const std::string& text, size_t position) {
  position = std::min(position, text.size());
  const int next = position < text.size() ? static_cast<unsigned char>(text[position]) : -1;
  return 1 + static_cast<int>(LineEnds(text.data(), text.data() + position, next));
}
