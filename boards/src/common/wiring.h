/* Pin and timing basics. Pin numbers are the board's PXn constants (see the board header).
 * Calls with a pin the board does not have do nothing (digitalRead returns LOW). Delays
 * are calibrated busy waits on the core clock: interrupts that run meanwhile lengthen
 * them. */
#ifndef BOARD_WIRING_H_
#define BOARD_WIRING_H_

#include <stdint.h>

#define LOW 0
#define HIGH 1

#define INPUT 0
#define OUTPUT 1
#define INPUT_PULLUP 2
#define INPUT_PULLDOWN 3

#ifdef __cplusplus
extern "C" {
#endif

void pinMode(uint8_t pin, uint8_t mode);
void digitalWrite(uint8_t pin, uint8_t value);
int digitalRead(uint8_t pin);
void delay(uint32_t ms);
void delayMicroseconds(uint32_t us);

#ifdef __cplusplus
}
#endif

#endif /* BOARD_WIRING_H_ */
