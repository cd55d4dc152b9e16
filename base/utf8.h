// A UTF-8 decoder that treats broken input the way the Windows conversion does, so that
// both platforms turn the same bytes into the same text.
#ifndef LUMO_BASE_UTF8_H_
#define LUMO_BASE_UTF8_H_

#include <string>

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Code points of the text. An ill-formed sequence becomes one U+FFFD and decoding resumes
// at the first byte that could not belong to it; overlong forms, surrogates and values
// above U+10FFFF are ill-formed. The end of the text counts as a byte that continues nothing.
std::u32string DecodeUtf8(const std::string& text);

// What DecodeUtf8 finds in the text besides single bytes: its well-formed sequences of two to
// four bytes and its ill-formed ones (each one U+FFFD there), and where the first ill-formed
// sequence begins (std::string::npos when there is none).
struct Utf8Survey {
  size_t sequences = 0;
  size_t ill_formed = 0;
  size_t first_ill_formed = std::string::npos;
};
Utf8Survey SurveyUtf8(const std::string& text);

// UTF-16 bytes (little-endian unless big_endian) as UTF-8. A surrogate without its pair, and
// a last byte without its partner, become U+FFFD.
std::string Utf16ToUtf8(const std::string& bytes, bool big_endian);

#endif  // LUMO_BASE_UTF8_H_
