/* System set-up, run by the start-up code before the constructors and main. The clock
 * tree is left as reset leaves it: the core runs at the platform's rate. */
#include "asr_system.h"

#include "asr_chip.h"

uint32_t SystemCoreClock;

void SystemInit(void) {
  SystemCoreClock = asr_platform.core_clock_hz;
  TIMER0_CTRL = 0;
  TIMER0_FLAG = 1;
  __asm__ volatile("csrw mie, zero");
}
