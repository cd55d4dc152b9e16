/* Core clock of the CH573. The board code leaves the clock tree as reset leaves it. */
#ifndef BOARD_SYSTEM_H_
#define BOARD_SYSTEM_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* In Hz. A program that changes the clock sets it to the new rate. */
extern uint32_t SystemCoreClock;

#ifdef __cplusplus
}
#endif

#endif /* BOARD_SYSTEM_H_ */
