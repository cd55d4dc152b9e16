/* Reset and vector table of the board image, built once per board:
 *   BOARD_SYSTEM_INIT   call SystemInit (the clock set-up) before the constructors
 *   BOARD_WEAK_HANDLERS the core exception handlers default to Default_Handler; without it
 *                       they must be defined by another object of the link (the interrupt
 *                       handlers object or the RTOS port).
 *
 * Word 0 of flash is the jump to the reset code; the words after it hold handler
 * addresses, one per exception or interrupt number, and mtvec is set to their table in
 * vectored mode. Peripheral slots all lead to Default_Handler, which halts: the board
 * code routes no peripheral interrupt. */

#define VECTOR_SLOTS 64

  .section .init, "ax", @progbits
  .globl _start
  .type _start, @function
_start:
  .option push
  .option norvc
  j handle_reset
  .option pop
  .word 0
  .word NMI_Handler          /* 2 */
  .word HardFault_Handler    /* 3 */
  .rept 8                    /* 4 to 11 */
  .word 0
  .endr
  .word SysTick_Handler      /* 12 */
  .word 0
  .word SW_Handler           /* 14 */
  .word 0
  .rept VECTOR_SLOTS - 16    /* peripheral interrupts */
  .word Default_Handler
  .endr
  .size _start, . - _start

  .section .text.handle_reset, "ax", @progbits
  .align 1
  .type handle_reset, @function
handle_reset:
  .option push
  .option norelax
  la gp, __global_pointer$
  .option pop
  la sp, _stack_top
  la tp, __tls_base

  /* Everything after .data is zeroed first (.tbss and .bss, wherever .tbss lies), then
     .data and .tdata are copied from their load images in flash. */
  la a1, _data_end
  la a2, _bss_end
1:
  bgeu a1, a2, 2f
  sw zero, 0(a1)
  addi a1, a1, 4
  j 1b
2:
  la a0, _data_lma
  la a1, _data_start
  la a2, _data_end
  call copy_words
  la a0, _tdata_lma
  la a1, _tdata_start
  la a2, _tdata_end
  call copy_words

  la t0, _start
  ori t0, t0, 3
  csrw mtvec, t0

#ifdef BOARD_SYSTEM_INIT
  call SystemInit
#endif

  /* Static constructors: the preinit table, then the init table. */
  la s0, __preinit_array_start
  la s1, __preinit_array_end
  call run_table
  la s0, __init_array_start
  la s1, __init_array_end
  call run_table

  csrsi mstatus, 8
  li a0, 0
  li a1, 0
  call main
  /* main returned: its status goes to _exit, which stops the board. */
  call _exit
3:
  j 3b
  .size handle_reset, . - handle_reset

/* Copies the words [a1, a2) from a0. */
  .section .text.copy_words, "ax", @progbits
  .align 1
  .type copy_words, @function
copy_words:
  bgeu a1, a2, 1f
  lw t0, 0(a0)
  sw t0, 0(a1)
  addi a0, a0, 4
  addi a1, a1, 4
  j copy_words
1:
  ret
  .size copy_words, . - copy_words

/* Calls each function address in [s0, s1); s0 and s1 survive the calls. */
  .section .text.run_table, "ax", @progbits
  .align 1
  .type run_table, @function
run_table:
  addi sp, sp, -16
  sw ra, 12(sp)
1:
  bgeu s0, s1, 2f
  lw t0, 0(s0)
  jalr t0
  addi s0, s0, 4
  j 1b
2:
  lw ra, 12(sp)
  addi sp, sp, 16
  ret
  .size run_table, . - run_table

/* Unexpected interrupts and exceptions: interrupts off, stop here for a debugger. */
  .section .text.Default_Handler, "ax", @progbits
  .align 1
  .weak Default_Handler
  .type Default_Handler, @function
Default_Handler:
  csrci mstatus, 8
1:
  j 1b
  .size Default_Handler, . - Default_Handler

#ifdef BOARD_WEAK_HANDLERS
  .weak NMI_Handler, HardFault_Handler, SysTick_Handler, SW_Handler
  .set NMI_Handler, Default_Handler
  .set HardFault_Handler, Default_Handler
  .set SysTick_Handler, Default_Handler
  .set SW_Handler, Default_Handler
#endif
