/* Register map of the voice module's chip, as far as the board code uses it: UART0 (the
 * log port), the two GPIO ports and TIMER0. All registers are 32 bits wide. */
#ifndef ASR_CHIP_H_
#define ASR_CHIP_H_

#include <stdint.h>

#define ASR_REG32(address) (*(volatile uint32_t *)(address))

/* UART0: 8 data bits, no parity, one stop bit; TX on PA2, RX on PA3. */
#define UART0_BASE 0x40010000u
#define UART0_DATA ASR_REG32(UART0_BASE + 0x00)    /* write: send a byte; read: the received one */
#define UART0_STATUS ASR_REG32(UART0_BASE + 0x04)  /* UART_STATUS_* */
#define UART0_BAUDDIV ASR_REG32(UART0_BASE + 0x08) /* core clock / baud rate */
#define UART0_CTRL ASR_REG32(UART0_BASE + 0x0C)    /* UART_CTRL_* */
#define UART_STATUS_TX_READY 0x01u /* the transmit register takes a byte */
#define UART_STATUS_RX_READY 0x02u /* a received byte is waiting */
#define UART_CTRL_TX_EN 0x01u
#define UART_CTRL_RX_EN 0x02u
#define UART_BAUDDIV_MIN 16u
#define UART_BAUDDIV_MAX 0xFFFFu

/* GPIO: one bit per pin in each register, 16 pins a port. */
#define GPIOA_BASE 0x40020000u
#define GPIOB_BASE 0x40021000u
#define GPIO_DIR(port) ASR_REG32((port) + 0x00)  /* 1 = output */
#define GPIO_OUT(port) ASR_REG32((port) + 0x04)  /* output levels */
#define GPIO_IN(port) ASR_REG32((port) + 0x08)   /* pin levels */
#define GPIO_PULL(port) ASR_REG32((port) + 0x0C) /* 1 = input pull enabled */
#define GPIO_PULL_UP(port) ASR_REG32((port) + 0x10) /* with the pull enabled: 1 up, 0 down */

/* TIMER0: counts down from TIMER0_LOAD at the core clock. */
#define TIMER0_BASE 0x40030000u
#define TIMER0_CTRL ASR_REG32(TIMER0_BASE + 0x00) /* TIMER_CTRL_* */
#define TIMER0_LOAD ASR_REG32(TIMER0_BASE + 0x04)
#define TIMER0_COUNT ASR_REG32(TIMER0_BASE + 0x08)
#define TIMER0_FLAG ASR_REG32(TIMER0_BASE + 0x0C) /* bit 0: reached zero; write 1 to clear */
#define TIMER_CTRL_EN 0x01u
#define TIMER_CTRL_IRQ_EN 0x02u
#define TIMER_CTRL_RELOAD 0x04u /* start again from TIMER0_LOAD at zero */

/* Local interrupt numbers (mcause, and the bits of mie): the core's own software, timer
 * and external interrupts, then the chip's. */
#define IRQ_SOFTWARE 3
#define IRQ_SYSTIMER 7
#define IRQ_EXTERNAL 11
#define IRQ_UART0 16
#define IRQ_GPIO 17
#define IRQ_TIMER0 18

#endif /* ASR_CHIP_H_ */
