/* Machine-mode control of the RV32IMAC core: global interrupt enable and the trap CSRs. */
#ifndef BOARD_CORE_RISCV_H_
#define BOARD_CORE_RISCV_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void __enable_irq(void);
void __disable_irq(void);
uint32_t __get_MSTATUS(void);
void __set_MSTATUS(uint32_t value);
uint32_t __get_MISA(void);
uint32_t __get_MTVEC(void);
uint32_t __get_MEPC(void);
uint32_t __get_MCAUSE(void);
uint32_t __get_MTVAL(void);

static inline void __NOP(void) { __asm__ volatile("nop"); }
static inline void __WFI(void) { __asm__ volatile("wfi"); }

#ifdef __cplusplus
}
#endif

#endif /* BOARD_CORE_RISCV_H_ */
