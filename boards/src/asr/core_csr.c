/* The CSR accessors declared in asr_core.h. */
#include "asr_core.h"

/* The name is pasted into the instruction text because csrr encodes the CSR number itself, so it
   must be a literal CSR name, not a variable. */
#define READ_CSR(name)                                   \
  ({                                                     \
    uint32_t value_;                                     \
    __asm__ volatile("csrr %0, " #name : "=r"(value_));  \
    value_;                                              \
  })

/* Mask 8 is bit 3, MIE; the other mstatus bits keep their values. */
void __enable_irq(void) { __asm__ volatile("csrsi mstatus, 8"); }
void __disable_irq(void) { __asm__ volatile("csrci mstatus, 8"); }
uint32_t __get_MSTATUS(void) { return READ_CSR(mstatus); }
/* Writes the whole register, so to change one field start from __get_MSTATUS(). */
void __set_MSTATUS(uint32_t value) { __asm__ volatile("csrw mstatus, %0" : : "r"(value)); }
uint32_t __get_MISA(void) { return READ_CSR(misa); }
uint32_t __get_MTVEC(void) { return READ_CSR(mtvec); }
uint32_t __get_MIE(void) { return READ_CSR(mie); }
uint32_t __get_MEPC(void) { return READ_CSR(mepc); }
uint32_t __get_MCAUSE(void) { return READ_CSR(mcause); }
uint32_t __get_MTVAL(void) { return READ_CSR(mtval); }
uint32_t __get_FCSR(void) { return READ_CSR(fcsr); }
void __set_FCSR(uint32_t value) { __asm__ volatile("csrw fcsr, %0" : : "r"(value)); }
