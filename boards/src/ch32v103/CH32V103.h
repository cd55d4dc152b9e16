/* Board header of the CH32V103 (RV32IMAC, 64 KiB flash at 0x00000000, 20 KiB RAM at
 * 0x20000000): everything a user program may call. */
#ifndef CH32V103_H_
#define CH32V103_H_

#include <stdint.h>

#include "ch32v10x.h"
#include "ch32v10x_it.h"
#include "core_riscv.h"
#include "debug.h"
#include "display.h"
#include "itoa.h"
#include "system_ch32v10x.h"
#include "wiring.h"

/* Pin numbers for pinMode, digitalWrite and digitalRead. */
enum {
  PA0, PA1, PA2, PA3, PA4, PA5, PA6, PA7, PA8, PA9, PA10, PA11, PA12, PA13, PA14, PA15,
  PB0, PB1, PB2, PB3, PB4, PB5, PB6, PB7, PB8, PB9, PB10, PB11, PB12, PB13, PB14, PB15,
  PC0, PC1, PC2, PC3, PC4, PC5, PC6, PC7, PC8, PC9, PC10, PC11, PC12, PC13, PC14, PC15,
};

#ifdef __cplusplus
extern "C" {
#endif

/* From the RTOS port object: present only in programs that use FreeRTOS. */
void vPortYield(void);

#ifdef __cplusplus
}

#include "HardwareSerial.h"
#include "Print.h"
#include "Stream.h"
#include "WString.h"
#endif

#endif /* CH32V103_H_ */
