/* Interrupt enables and critical sections of the core. */
#include "asr_core.h"

static unsigned critical_depth;
static uint32_t critical_mstatus; /* mstatus.MIE when the outermost section began */

void cpu_irq_enable(unsigned irq) {
  if (irq < 32) __asm__ volatile("csrs mie, %0" : : "r"(1u << irq));
}

void cpu_irq_disable(unsigned irq) {
  if (irq < 32) __asm__ volatile("csrc mie, %0" : : "r"(1u << irq));
}

void cpu_critical_enter(void) {
  uint32_t previous;
  __asm__ volatile("csrrci %0, mstatus, 8" : "=r"(previous));
  if (critical_depth++ == 0) critical_mstatus = previous & MSTATUS_MIE;
}

void cpu_critical_exit(void) {
  if (critical_depth == 0 || --critical_depth) return;
  if (critical_mstatus) __asm__ volatile("csrsi mstatus, 8");
}
