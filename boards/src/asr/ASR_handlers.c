/* The exception handler and the stop for unexpected interrupts. Both end in a jump to
 * itself with interrupts off, where a debugger finds the program. */
#include "asr_system.h"

volatile struct asr_fault asr_last_fault;

void Default_Handler(void) {
  __asm__ volatile("csrci mstatus, 8");
  for (;;) {
  }
}

/* Entered from vector 0 for every exception (a bad access, an illegal instruction, ecall,
 * ebreak): there is nothing to return to. */
void Exception_Handler(void) {
  uint32_t cause, epc, tval;
  __asm__ volatile("csrr %0, mcause" : "=r"(cause));
  __asm__ volatile("csrr %0, mepc" : "=r"(epc));
  __asm__ volatile("csrr %0, mtval" : "=r"(tval));
  asr_last_fault.mcause = cause;
  asr_last_fault.mepc = epc;
  asr_last_fault.mtval = tval;
  Default_Handler();
}
