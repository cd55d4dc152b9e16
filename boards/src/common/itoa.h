/* Integer to text in bases 2 to 36, lower-case digits. A minus sign is written for negative
 * values in base 10 only; in other bases a negative value shows its two's-complement bits.
 * buffer must hold the digits, the sign and the terminating zero (34 bytes always do). A
 * base outside 2..36 gives the empty text. Each returns buffer. */
#ifndef BOARD_ITOA_H_
#define BOARD_ITOA_H_

#ifdef __cplusplus
extern "C" {
#endif

char *itoa(int value, char *buffer, int base);
char *utoa(unsigned value, char *buffer, int base);
char *ltoa(long value, char *buffer, int base);
char *ultoa(unsigned long value, char *buffer, int base);

#ifdef __cplusplus
}
#endif

#endif /* BOARD_ITOA_H_ */
