/* The board runs from the internal 8 MHz oscillator: no crystal is assumed, so there is no
 * start-up wait that could hang. The clock tree is put back to its reset state, whatever a
 * boot loader left. */
#include "system_ch32v10x.h"

#include "ch32v10x.h"

#define HSI_HZ 8000000u

uint32_t SystemCoreClock = HSI_HZ;

void SystemInit(void) {
  RCC_CTLR |= RCC_HSION;
  while (!(RCC_CTLR & RCC_HSIRDY)) {
  }
  RCC_CFGR0 = 0; /* HSI as the system clock, no bus dividers */
  RCC_CTLR &= ~(RCC_HSEON | RCC_CSSON | RCC_PLLON);
  RCC_INTR = 0x009F0000u; /* clear every pending clock interrupt flag, enable none */
  SystemCoreClock = HSI_HZ;
}
