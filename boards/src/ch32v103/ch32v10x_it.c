/* Core exception handlers for programs without an RTOS. The board code enables neither
 * the system timer nor the software interrupt; should one arrive anyway, it returns. A
 * fault (a bad access, an illegal instruction) stops the program where a debugger can see
 * mepc and mcause. */
#include "ch32v10x_it.h"

__attribute__((interrupt)) void NMI_Handler(void) {}

__attribute__((interrupt)) void HardFault_Handler(void) {
  __asm__ volatile("csrci mstatus, 8");
  for (;;) {
  }
}

__attribute__((interrupt)) void SysTick_Handler(void) {}

__attribute__((interrupt)) void SW_Handler(void) {}
