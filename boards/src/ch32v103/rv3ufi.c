/*
 * Multiplies in 64 bits before dividing, so the product cannot overflow.
 */
#include "rv3ufi.h"

uint32_t ufi_muldiv_u32(uint32_t a, uint32_t b, uint32_t c) {
  if (c == 0) return UINT32_MAX;
  const uint64_t q = (uint64_t)a * b / c;
  return q > UINT32_MAX ? UINT32_MAX : (uint32_t)q;
}
