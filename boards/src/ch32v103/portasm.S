/* Trap entry points of the RTOS port, linked instead of the interrupt handlers object when
 * the program uses FreeRTOS: the same core exception handlers the vector table needs.
 * This tree has no scheduler, so there is no task to switch to: the system timer and the
 * software interrupt return, and vPortYield returns to its caller. A fault stops the
 * program as in the handlers object. */

  .section .text.NMI_Handler, "ax", @progbits
  .globl NMI_Handler
  .type NMI_Handler, @function
NMI_Handler:
  mret
  .size NMI_Handler, . - NMI_Handler

  .section .text.HardFault_Handler, "ax", @progbits
  .globl HardFault_Handler
  .type HardFault_Handler, @function
HardFault_Handler:
  csrci mstatus, 8
1:
  j 1b
  .size HardFault_Handler, . - HardFault_Handler

  .section .text.SysTick_Handler, "ax", @progbits
  .globl SysTick_Handler
  .type SysTick_Handler, @function
SysTick_Handler:
  mret
  .size SysTick_Handler, . - SysTick_Handler

  .section .text.SW_Handler, "ax", @progbits
  .globl SW_Handler
  .type SW_Handler, @function
SW_Handler:
  mret
  .size SW_Handler, . - SW_Handler

  .section .text.vPortYield, "ax", @progbits
  .globl vPortYield
  .type vPortYield, @function
vPortYield:
  ret
  .size vPortYield, . - vPortYield
