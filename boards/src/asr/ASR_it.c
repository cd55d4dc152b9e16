/* The interrupt handlers of the vector table, weak: a program replaces the one it enables.
 * The board code enables none, so one that arrives anyway is unexpected and stops. */
#include "asr_system.h"

#define UNEXPECTED(name) \
  __attribute__((weak, interrupt)) void name(void) { Default_Handler(); }

UNEXPECTED(SW_Handler)
UNEXPECTED(SysTimer_Handler)
UNEXPECTED(External_Handler)
UNEXPECTED(UART0_Handler)
UNEXPECTED(GPIO_Handler)
UNEXPECTED(TIMER0_Handler)
