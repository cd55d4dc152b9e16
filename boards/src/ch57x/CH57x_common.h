/* Board header of the CH573 (RV32IMAC, 448 KiB flash at 0x00000000, 18 KiB RAM at
 * 0x20003800): everything a user program may call. */
#ifndef CH57X_COMMON_H_
#define CH57X_COMMON_H_

#include <stdint.h>

#include "CH573SFR.h"
#include "CH57xBLE.h"
#include "ISP573.h"
#include "core_riscv.h"
#include "debug.h"
#include "display.h"
#include "system.h"
#include "wiring.h"

/* Pin numbers for pinMode, digitalWrite and digitalRead. */
enum {
  PA0, PA1, PA2, PA3, PA4, PA5, PA6, PA7, PA8, PA9, PA10, PA11, PA12, PA13, PA14, PA15,
  PB0, PB1, PB2, PB3, PB4, PB5, PB6, PB7, PB8, PB9, PB10, PB11, PB12, PB13, PB14, PB15,
  PB16, PB17, PB18, PB19, PB20, PB21, PB22, PB23,
};

#ifdef __cplusplus
#include "Print.h"
#include "Stream.h"
#include "WString.h"
#endif

#endif /* CH57X_COMMON_H_ */
