/* The loops of the start-up code. */

/* Zeroes the words [a0, a1). */
  .section .text.startup_zero, "ax", @progbits
  .align 1
  .globl startup_zero
  .type startup_zero, @function
startup_zero:
  bgeu a0, a1, 1f
  sw zero, 0(a0)
  addi a0, a0, 4
  j startup_zero
1:
  ret
  .size startup_zero, . - startup_zero

/* Copies the words [a1, a2) from a0. */
  .section .text.startup_copy, "ax", @progbits
  .align 1
  .globl startup_copy
  .type startup_copy, @function
startup_copy:
  bgeu a1, a2, 1f
  lw t0, 0(a0)
  sw t0, 0(a1)
  addi a0, a0, 4
  addi a1, a1, 4
  j startup_copy
1:
  ret
  .size startup_copy, . - startup_copy

/* Calls each function address in [a0, a1). */
  .section .text.startup_run_table, "ax", @progbits
  .align 1
  .globl startup_run_table
  .type startup_run_table, @function
startup_run_table:
  addi sp, sp, -16
  sw ra, 12(sp)
  sw s0, 8(sp)
  sw s1, 4(sp)
  mv s0, a0
  mv s1, a1
1:
  bgeu s0, s1, 2f
  lw t0, 0(s0)
  jalr t0
  addi s0, s0, 4
  j 1b
2:
  lw s1, 4(sp)
  lw s0, 8(sp)
  lw ra, 12(sp)
  addi sp, sp, 16
  ret
  .size startup_run_table, . - startup_run_table
