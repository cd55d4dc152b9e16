/*
 * Turns text, characters and numbers into bytes for a sink. Strings and formatted numbers meet in
 * write(const uint8_t *, size_t), which a sink may override to take whole blocks; a single
 * character goes straight to write(uint8_t). Results count the bytes taken, so a short count is
 * how a caller learns of a refusal.
 */
#include "Print.h"

#include "WString.h"

size_t Print::write(const uint8_t *buffer, size_t size) {
  // A refused byte is not counted, so done is also the index of the first byte not sent.
  size_t done = 0;
  while (done < size && write(buffer[done])) ++done;
  return done;
}

size_t Print::write(const char *text) {
  if (!text) return 0;
  size_t length = 0;
  while (text[length]) ++length;
  return write(reinterpret_cast<const uint8_t *>(text), length);
}

size_t Print::print(const char *text) { return write(text); }
size_t Print::print(const String &text) { return write(text.c_str()); }
size_t Print::print(char c) { return write(static_cast<uint8_t>(c)); }
size_t Print::print(int value, int base) { return print(static_cast<long>(value), base); }
size_t Print::print(unsigned int value, int base) {
  return print(static_cast<unsigned long>(value), base);
}

// A minus sign only in base 10; other bases show the two's-complement bits.
size_t Print::print(long value, int base) {
  // Negating as unsigned keeps the most negative long defined: with a 32-bit long, -2147483648
  // becomes 2147483648.
  if (base == 10 && value < 0) return printNumber(0ul - static_cast<unsigned long>(value), 10, true);
  return printNumber(static_cast<unsigned long>(value), base, false);
}
size_t Print::print(unsigned long value, int base) { return printNumber(value, base, false); }

size_t Print::println() { return write("\r\n"); }
size_t Print::println(const char *text) { return print(text) + println(); }
size_t Print::println(const String &text) { return print(text) + println(); }
size_t Print::println(char c) { return print(c) + println(); }
size_t Print::println(int value, int base) { return print(value, base) + println(); }
size_t Print::println(unsigned int value, int base) { return print(value, base) + println(); }
size_t Print::println(long value, int base) { return print(value, base) + println(); }
size_t Print::println(unsigned long value, int base) { return print(value, base) + println(); }

// Bases outside 2..36 print in base 10.
size_t Print::printNumber(unsigned long value, int base, bool negative) {
  if (base < 2 || base > 36) base = 10;
  char digits[8 * sizeof(value) + 2];  // base 2 digits, a sign and the terminating zero
  // Division yields the lowest digit first, so the text is built backwards from the end: 26 in
  // base 16 stores 'A', then '1', and p points at "1A".
  char *p = digits + sizeof(digits);
  *--p = '\0';
  do {
    const unsigned digit = value % static_cast<unsigned>(base);
    *--p = static_cast<char>(digit < 10 ? '0' + digit : 'A' + digit - 10);
    value /= static_cast<unsigned>(base);
  } while (value);
  if (negative) *--p = '-';
  return write(p);
}
