/* Unsigned fixed-point helpers for the board code. */
#ifndef BOARD_RV3UFI_H_
#define BOARD_RV3UFI_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* a * b / c with a 64-bit intermediate, rounded down; UINT32_MAX when the quotient does not
 * fit in 32 bits or c is 0. */
uint32_t ufi_muldiv_u32(uint32_t a, uint32_t b, uint32_t c);

#ifdef __cplusplus
}
#endif

#endif /* BOARD_RV3UFI_H_ */
