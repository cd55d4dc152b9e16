/* The log port: UART0 as text output (and input) of the program. It stays off until
 * log_init; until then output is dropped and input reports nothing. The C library's
 * standard streams (printf, puts, getchar) use it too. */
#ifndef ASR_LOG_H_
#define ASR_LOG_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 0, or -1 for a baud rate the core clock cannot make (the port then stays off). */
int log_init(uint32_t baud);
/* c, or -1 when the port is off or the transmitter does not take the byte. */
int log_putc(char c);
/* The next received byte, waiting for it while the port is on; -1 when the port is off. */
int log_getc(void);
/* Sends the string as it is; returns the bytes sent. */
int log_print(const char *text);
/* printf's formats into a 128-byte buffer, longer output cut there; returns the bytes
 * sent. */
int log_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));

#ifdef __cplusplus
}
#endif

#endif /* ASR_LOG_H_ */
