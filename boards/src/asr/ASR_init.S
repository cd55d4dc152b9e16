/* Entry and reset code of the voice module's image.
 *
 * Word 0 of the image is the jump to the reset code. Reset sets gp, sp and tp, switches
 * the floating-point unit on (the programs use the float ABI, so any C code may touch the
 * float registers), zeroes .tbss and .bss, copies .data and .tdata from their load images,
 * points mtvec at the vector table in vectored mode, runs SystemInit, the preinit and init
 * tables, enables interrupts and calls main; main's value goes to _exit, which stops the
 * core. The loops are in libstartup.a. */

#define MSTATUS_FS_INITIAL 0x2000
#define MTVEC_VECTORED 1

  .section .init, "ax", @progbits
  .globl _start
  .type _start, @function
_start:
  .option push
  .option norvc
  j reset_handler
  .option pop
  .size _start, . - _start

  .section .text.reset_handler, "ax", @progbits
  .align 1
  .globl reset_handler
  .type reset_handler, @function
reset_handler:
  .option push
  .option norelax
  la gp, __global_pointer$
  .option pop
  la sp, _stack_top
  la tp, __tls_base

  li t0, MSTATUS_FS_INITIAL
  csrs mstatus, t0
  csrw fcsr, zero

  /* Everything after .data is zeroed first (.tbss and .bss, wherever .tbss lies), then
     .data and .tdata are copied from flash. */
  la a0, _data_end
  la a1, _bss_end
  call startup_zero
  la a0, _data_lma
  la a1, _data_start
  la a2, _data_end
  call startup_copy
  la a0, _tdata_lma
  la a1, _tdata_start
  la a2, _tdata_end
  call startup_copy

  la t0, vector_table
  ori t0, t0, MTVEC_VECTORED
  csrw mtvec, t0

  call SystemInit

  la a0, __preinit_array_start
  la a1, __preinit_array_end
  call startup_run_table
  la a0, __init_array_start
  la a1, __init_array_end
  call startup_run_table

  csrsi mstatus, 8
  li a0, 0
  li a1, 0
  call main
  call _exit
1:
  j 1b
  .size reset_handler, . - reset_handler
