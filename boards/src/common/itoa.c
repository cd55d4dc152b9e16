/* The conversions declared in itoa.h. */
#include "itoa.h"

/* Writes the digits lowest first, then reverses them in place, so no second buffer is needed. */
static char *convert(unsigned long value, char *buffer, int base, int negative) {
  if (base < 2 || base > 36) {
    buffer[0] = '\0';
    return buffer;
  }
  char *p = buffer;
  if (negative) *p++ = '-';
  char *first = p;
  do {
    const unsigned digit = (unsigned)(value % (unsigned)base);
    *p++ = (char)(digit < 10 ? '0' + digit : 'a' + digit - 10);
    value /= (unsigned)base;
  } while (value);
  *p = '\0';
  /* first starts after the sign, which stays put: -120 is stored as "-021" and becomes "-120". */
  for (char *last = p - 1; first < last; ++first, --last) {
    const char c = *first;
    *first = *last;
    *last = c;
  }
  return buffer;
}

char *ltoa(long value, char *buffer, int base) {
  if (base == 10 && value < 0) return convert(0ul - (unsigned long)value, buffer, 10, 1);
  return convert((unsigned long)value, buffer, base, 0);
}

char *itoa(int value, char *buffer, int base) { return ltoa(value, buffer, base); }
/* Bypasses ltoa, which would show values above LONG_MAX as negative in base 10 where int and long
   are equally wide. */
char *utoa(unsigned value, char *buffer, int base) { return convert(value, buffer, base, 0); }
char *ultoa(unsigned long value, char *buffer, int base) {
  return convert(value, buffer, base, 0);
}
