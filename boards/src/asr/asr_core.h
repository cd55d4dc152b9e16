/* The RV32IMAFC core in machine mode: the CSR accessors (libnmsis.a) and the interrupt
 * enables and critical sections of the core port (cpu_port.o). */
#ifndef ASR_CORE_H_
#define ASR_CORE_H_

#include <stdint.h>

/* mstatus bits */
#define MSTATUS_MIE 0x00000008u
#define MSTATUS_FS 0x00006000u         /* floating-point unit state: 0 is off */
#define MSTATUS_FS_INITIAL 0x00002000u

#ifdef __cplusplus
extern "C" {
#endif

void __enable_irq(void);
void __disable_irq(void);
uint32_t __get_MSTATUS(void);
void __set_MSTATUS(uint32_t value);
uint32_t __get_MISA(void);
uint32_t __get_MTVEC(void);
uint32_t __get_MIE(void);
uint32_t __get_MEPC(void);
uint32_t __get_MCAUSE(void);
uint32_t __get_MTVAL(void);
/* The floating-point control and status register (rounding mode, exception flags). */
uint32_t __get_FCSR(void);
void __set_FCSR(uint32_t value);

/* Enables or masks one local interrupt (IRQ_* of asr_chip.h, below 32); its handler is
 * the vector table's entry. Other numbers are ignored. */
void cpu_irq_enable(unsigned irq);
void cpu_irq_disable(unsigned irq);
/* Interrupts off until the matching exit; the pairs nest. */
void cpu_critical_enter(void);
void cpu_critical_exit(void);

#ifdef __cplusplus
}
#endif

#endif /* ASR_CORE_H_ */
