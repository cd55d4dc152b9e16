/* Access to the CH573's code flash (448 KiB at 0x00000000) from the running program. */
#ifndef ISP573_H_
#define ISP573_H_

#include <stdint.h>

#define ISP_FLASH_SIZE (448u * 1024u)
#define ISP_ERASE_BLOCK 4096u

#define ISP_OK 0
#define ISP_ERR_RANGE 1       /* the span leaves the flash or is not block-aligned */
#define ISP_ERR_UNSUPPORTED 2 /* this board tree does not drive the flash controller */

#ifdef __cplusplus
extern "C" {
#endif

/* Copies length bytes from flash address address into buffer. */
int ISP_FlashRead(uint32_t address, void *buffer, uint32_t length);
/* Erases whole blocks. Returns ISP_ERR_RANGE for a bad span and ISP_ERR_UNSUPPORTED for a
 * good one: nothing is erased, and the caller is told so. */
int ISP_FlashErase(uint32_t address, uint32_t length);

#ifdef __cplusplus
}
#endif

#endif /* ISP573_H_ */
