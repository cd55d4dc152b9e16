/* Polled USART access shared by the debug port and HardwareSerial. */
#ifndef BOARD_USART_H_
#define BOARD_USART_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* port 1 to 3. Returns 0, or -1 for a port that does not exist or a baud rate the clock
 * cannot make; the port is then left as it was. */
int usart_open(int port, uint32_t baud);
void usart_close(int port);
/* c, or -1 when the port is closed or the transmitter stays busy. */
int usart_put(int port, uint8_t c);
/* The received byte, or -1 when none is waiting or the port is closed. */
int usart_get(int port);
/* 1 when usart_get would return a byte. */
int usart_ready(int port);
/* 1 when the port is open. */
int usart_is_open(int port);

#ifdef __cplusplus
}
#endif

#endif /* BOARD_USART_H_ */
