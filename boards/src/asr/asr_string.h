/* Small string helpers that need no formatting code from the C library. */
#ifndef ASR_STRING_H_
#define ASR_STRING_H_

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* value in decimal, with a '-' when negative, into buf (12 bytes suffice); returns buf. */
char *str_from_int(char *buf, int32_t value);
/* value in upper-case hexadecimal without leading zeros or prefix (9 bytes suffice);
 * returns buf. */
char *str_from_hex(char *buf, uint32_t value);
/* Copies src into dst of size bytes, cut to fit and always terminated when size > 0;
 * returns the length of src, so a result >= size means it was cut. */
size_t str_copy(char *dst, const char *src, size_t size);

#ifdef __cplusplus
}
#endif

#endif /* ASR_STRING_H_ */
