/* Board header of the voice module (RV32IMAFC with the single-precision float ABI,
 * 512 KiB of program flash at 0x00080000, 64 KiB RAM at 0x20000000): everything a user
 * program may call. */
#ifndef ASR_H_
#define ASR_H_

#include <stdint.h>
#include <stdio.h> /* printf and the other stream calls go to the log port */

#include "asr_chip.h"
#include "asr_core.h"
#include "asr_display.h"
#include "asr_log.h"
#include "asr_string.h"
#include "asr_system.h"
#include "wiring.h"

/* Pin numbers for pinMode, digitalWrite and digitalRead. */
enum {
  PA0, PA1, PA2, PA3, PA4, PA5, PA6, PA7, PA8, PA9, PA10, PA11, PA12, PA13, PA14, PA15,
  PB0, PB1, PB2, PB3, PB4, PB5, PB6, PB7, PB8, PB9, PB10, PB11, PB12, PB13, PB14, PB15,
};

#endif /* ASR_H_ */
