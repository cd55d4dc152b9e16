// Text for the wide Windows API, for the *_win32.cc files: the tools' own texts are stored in
// code page 936 and read right through the wide API on any display language; what a program
// printed or the system gave is in the system's ANSI code page (CP_ACP).
#ifndef LUMO_PLATFORM_WIN32_TEXT_H_
#define LUMO_PLATFORM_WIN32_TEXT_H_

#include <windows.h>

#include <string>

#include "base/ending.h"

inline std::wstring WideFrom(const std::string& text, unsigned code_page = 936) {
  if (text.empty()) return std::wstring();
  const int n =
      MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
  return wide;
}

// Text from the wide API in the code page (GBK by default); a character it lacks becomes '?'.
inline std::string NarrowFrom(const std::wstring& wide, unsigned code_page = 936) {
  if (wide.empty()) return std::string();
  const int n = WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()),
                                    nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string text(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), &text[0], n,
                      nullptr, nullptr);
  return text;
}

// A text of the tools' own pieces (GBK) and the system's (the system's ANSI code page) for the
// wide API, each piece from its own encoding.
inline std::wstring WideFrom(const ending::Text& text) {
  std::wstring wide;
  for (const ending::Text::Piece& piece : text.pieces)
    wide += WideFrom(piece.bytes, piece.own ? 936 : CP_ACP);
  return wide;
}

#endif  // LUMO_PLATFORM_WIN32_TEXT_H_
