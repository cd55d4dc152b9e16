/* The debug serial port (USART1, TX on PA9, RX on PA10) that the C library's standard
 * streams use. It stays off until debug_init() or a HardwareSerial on port 1 starts it;
 * until then output is dropped and input reports nothing. */
#ifndef BOARD_DEBUG_H_
#define BOARD_DEBUG_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 0, or -1 for a baud rate the clock cannot make (the port is then left as it was). */
int debug_init(uint32_t baud);
/* c, or -1 when the port is off or does not take the byte. */
int debug_putc(char c);
/* The next received byte, waiting for it while the port is on; -1 when the port is off. */
int debug_getc(void);

#ifdef __cplusplus
}
#endif

#endif /* BOARD_DEBUG_H_ */
