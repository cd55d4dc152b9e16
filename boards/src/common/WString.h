// A heap-held, zero-terminated text. When memory runs out the text stays as it was before
// the failing call (a constructor leaves it empty) and the call says so where it returns a
// result; c_str() never returns a null pointer.
#ifndef BOARD_WSTRING_H_
#define BOARD_WSTRING_H_

#include <stddef.h>

class String {
 public:
  String(const char *text = "");
  String(const String &other);
  explicit String(char c);
  explicit String(int value, unsigned char base = 10);
  explicit String(unsigned int value, unsigned char base = 10);
  explicit String(long value, unsigned char base = 10);
  explicit String(unsigned long value, unsigned char base = 10);
  ~String();

  String &operator=(const String &other);
  String &operator=(const char *text);

  // False when memory ran out; the text is then unchanged.
  bool concat(const char *text);
  bool concat(const String &other) { return concat(other.c_str()); }
  bool concat(char c);
  String &operator+=(const char *text) { concat(text); return *this; }
  String &operator+=(const String &other) { concat(other); return *this; }
  String &operator+=(char c) { concat(c); return *this; }

  const char *c_str() const { return buffer_ ? buffer_ : ""; }
  size_t length() const { return length_; }
  char charAt(size_t index) const { return index < length_ ? buffer_[index] : '\0'; }
  bool operator==(const String &other) const;
  bool operator==(const char *text) const;
  bool operator!=(const String &other) const { return !(*this == other); }
  bool operator!=(const char *text) const { return !(*this == text); }

 private:
  bool assign(const char *text, size_t length);
  bool append(const char *text, size_t length);
  void setNumber(unsigned long value, unsigned base, bool negative);

  char *buffer_ = nullptr;
  size_t length_ = 0;
};

#endif  // BOARD_WSTRING_H_
