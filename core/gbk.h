// The byte structure of GBK text (code page 936), without looking up characters.
#ifndef LUMO_CORE_GBK_H_
#define LUMO_CORE_GBK_H_

#include <string>

// True when the text is GBK throughout: single bytes 0x00 to 0x7F, and pairs of a lead byte
// 0x81 to 0xFE with a trail byte 0x40 to 0x7E or 0x80 to 0xFE. 0x80 and 0xFF stand in no
// character, and a lead byte at the very end has lost its trail.
bool IsGbk(const std::string& text);

#endif  // LUMO_CORE_GBK_H_
