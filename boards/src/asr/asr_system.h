/* System set-up of the voice module: the core clock, the platform's fixed settings, and
 * the trap handlers the vector table leads to. SystemInit runs in the start-up code before
 * the constructors and main. */
#ifndef ASR_SYSTEM_H_
#define ASR_SYSTEM_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct asr_platform_config {
  uint32_t core_clock_hz; /* the clock the module runs at out of reset */
  uint32_t log_baud;      /* the log port's usual rate */
};
extern const struct asr_platform_config asr_platform;

/* In Hz; SystemInit sets it from asr_platform. A program that changes the clock sets it to
 * the new rate, as the delays and baud rates are worked out from it. */
extern uint32_t SystemCoreClock;

/* Core clock taken from the platform, TIMER0 stopped, every local interrupt masked. */
void SystemInit(void);

/* What the last exception left for a debugger to read (all 0 until one happens). */
struct asr_fault {
  uint32_t mcause;
  uint32_t mepc;
  uint32_t mtval;
};
extern volatile struct asr_fault asr_last_fault;

/* Vector table entries. Exception_Handler records the fault and stops; Default_Handler,
 * for interrupts no program is meant to get, stops with interrupts off. The interrupt
 * handlers are weak and lead to Default_Handler: a program defines its own with
 * __attribute__((interrupt)) and enables the interrupt with cpu_irq_enable. */
void Exception_Handler(void) __attribute__((noreturn));
void Default_Handler(void) __attribute__((noreturn));
void SW_Handler(void);
void SysTimer_Handler(void);
void External_Handler(void);
void UART0_Handler(void);
void GPIO_Handler(void);
void TIMER0_Handler(void);

#ifdef __cplusplus
}
#endif

#endif /* ASR_SYSTEM_H_ */
