#include "ISP573.h"

/* Whether [address, address + length) lies inside the flash, without overflow. */
static int in_flash(uint32_t address, uint32_t length) {
  return address <= ISP_FLASH_SIZE && length <= ISP_FLASH_SIZE - address;
}

int ISP_FlashRead(uint32_t address, void *buffer, uint32_t length) {
  if (!in_flash(address, length) || (length && !buffer)) return ISP_ERR_RANGE;
  /* The flash is mapped from address 0: read it as memory, a byte at a time, so that no
   * library copy routine is handed a null source. */
  const volatile uint8_t *flash = (const volatile uint8_t *)(uintptr_t)address;
  uint8_t *out = (uint8_t *)buffer;
  for (uint32_t i = 0; i < length; ++i) out[i] = flash[i];
  return ISP_OK;
}

int ISP_FlashErase(uint32_t address, uint32_t length) {
  if (!in_flash(address, length) || address % ISP_ERASE_BLOCK || length % ISP_ERASE_BLOCK)
    return ISP_ERR_RANGE;
  return ISP_ERR_UNSUPPORTED;
}
