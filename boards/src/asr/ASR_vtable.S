/* The vector table: mtvec points here in vectored mode, so an exception starts at entry 0
 * and interrupt n at entry n, each a jump to its handler. Entries 0 to 15 are the core's,
 * 16 and up the chip's local interrupts (asr_chip.h). Slots without a source lead to
 * Default_Handler. */

#define VECTOR_SLOTS 32

  .section .text.vector_table, "ax", @progbits
  .balign 128
  .globl vector_table
  .type vector_table, @function
vector_table:
  .option push
  .option norvc
  j Exception_Handler        /* 0: exceptions */
  .rept 2
  j Default_Handler
  .endr
  j SW_Handler               /* 3 */
  .rept 3
  j Default_Handler
  .endr
  j SysTimer_Handler         /* 7 */
  .rept 3
  j Default_Handler
  .endr
  j External_Handler         /* 11 */
  .rept 4
  j Default_Handler
  .endr
  j UART0_Handler            /* 16 */
  j GPIO_Handler             /* 17 */
  j TIMER0_Handler           /* 18 */
  .rept VECTOR_SLOTS - 19
  j Default_Handler
  .endr
  .option pop
  .size vector_table, . - vector_table
