/*
 * Walks the text once, stopping at the first byte that breaks the pairing; an empty text passes.
 */
#include "core/gbk.h"

bool IsGbk(const std::string& text) {
  const size_t size = text.size();
  for (size_t i = 0; i < size; ++i) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) continue;
    // ++i moves onto the trail before it is read.
    if (lead == 0x80 || lead == 0xFF || ++i == size) return false;
    const unsigned char trail = static_cast<unsigned char>(text[i]);
    if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return false;
  }
  return true;
}
