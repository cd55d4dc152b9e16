/* The helpers of asr_string.h. */
#include "asr_string.h"

/* Writes the digits of value in base (10 or 16) into buf, most significant first. */
static char *put_digits(char *buf, uint32_t value, uint32_t base) {
  /* Enough for the longest case, 4294967295 in base 10; base 16 needs at most 8. */
  char digits[10];
  int n = 0;
  do {
    digits[n++] = "0123456789ABCDEF"[value % base];
    value /= base;
  } while (value);
  while (n) *buf++ = digits[--n];
  *buf = '\0';
  return buf;
}

char *str_from_int(char *buf, int32_t value) {
  char *p = buf;
  uint32_t magnitude = (uint32_t)value;
  if (value < 0) {
    *p++ = '-';
    /* Negating as unsigned also covers INT32_MIN, whose magnitude 2147483648 does not fit in
       int32_t. */
    magnitude = 0u - magnitude;
  }
  put_digits(p, magnitude, 10);
  return buf;
}

char *str_from_hex(char *buf, uint32_t value) {
  put_digits(buf, value, 16);
  return buf;
}

size_t str_copy(char *dst, const char *src, size_t size) {
  size_t length = 0;
  /* Counts on after dst is full: "hello" with size 4 stores "hel" and returns 5. */
  for (; src[length]; ++length)
    if (length + 1 < size) dst[length] = src[length];
  if (size) dst[length < size ? length : size - 1] = '\0';
  return length;
}
