/*
 * Keeps text in one heap block that is replaced, not edited, on each change. Constructors and
 * assignments go through assign, concat through append, and numbers are first formatted on the
 * stack by setNumber. Both helpers update buffer_ and length_ only after malloc succeeds, which is
 * what preserves the old text on failure. A null buffer_ always goes with length_ 0.
 */
#include "WString.h"

#include <stdlib.h>
#include <string.h>

String::String(const char *text) {
  if (text) assign(text, strlen(text));
}

String::String(const String &other) { assign(other.c_str(), other.length_); }

String::String(char c) { assign(&c, 1); }

String::String(int value, unsigned char base) : String(static_cast<long>(value), base) {}

String::String(unsigned int value, unsigned char base)
    : String(static_cast<unsigned long>(value), base) {}

// A minus sign only in base 10; other bases show the two's-complement bits.
String::String(long value, unsigned char base) {
  if (base == 10 && value < 0)
    setNumber(0ul - static_cast<unsigned long>(value), 10, true);
  else
    setNumber(static_cast<unsigned long>(value), base, false);
}

String::String(unsigned long value, unsigned char base) { setNumber(value, base, false); }

String::~String() { free(buffer_); }

String &String::operator=(const String &other) {
  if (this != &other) assign(other.c_str(), other.length_);
  return *this;
}

String &String::operator=(const char *text) {
  if (!text) text = "";
  // The source may lie inside this string's own buffer: assign copies before it frees.
  assign(text, strlen(text));
  return *this;
}

// A null text counts as nothing to add, so it reports success.
bool String::concat(const char *text) { return text ? append(text, strlen(text)) : true; }

bool String::concat(char c) { return append(&c, 1); }

bool String::operator==(const String &other) const {
  // Equal lengths are checked first, so memcmp stays inside both blocks.
  return length_ == other.length_ && memcmp(c_str(), other.c_str(), length_) == 0;
}

bool String::operator==(const char *text) const { return strcmp(c_str(), text ? text : "") == 0; }

bool String::assign(const char *text, size_t length) {
  char *fresh = static_cast<char *>(malloc(length + 1));
  if (!fresh) return false;
  memcpy(fresh, text, length);
  fresh[length] = '\0';
  free(buffer_);
  buffer_ = fresh;
  length_ = length;
  return true;
}

bool String::append(const char *text, size_t length) {
  if (length == 0) return true;
  // text may point into buffer_, which realloc can move: copy through a fresh block.
  char *fresh = static_cast<char *>(malloc(length_ + length + 1));
  if (!fresh) return false;
  // With a null buffer_, c_str() gives "" and length_ is 0, so nothing is copied.
  memcpy(fresh, c_str(), length_);
  memcpy(fresh + length_, text, length);
  fresh[length_ + length] = '\0';
  // Freed only after both copies, since text may lie in this block: "ab" appended to itself fills
  // 5 bytes with "abab" and its zero.
  free(buffer_);
  buffer_ = fresh;
  length_ += length;
  return true;
}

// Bases outside 2..36 give base 10.
void String::setNumber(unsigned long value, unsigned base, bool negative) {
  if (base < 2 || base > 36) base = 10;
  char digits[8 * sizeof(value) + 2];
  char *p = digits + sizeof(digits);
  *--p = '\0';
  // Runs at least once, so zero gives "0" and not an empty text.
  do {
    const unsigned digit = value % base;
    *--p = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
    value /= base;
  } while (value);
  if (negative) *--p = '-';
  // The last array byte is the terminator, so the distance from p to it is the length: 3 for
  // "-42".
  assign(p, static_cast<size_t>(digits + sizeof(digits) - 1 - p));
}
