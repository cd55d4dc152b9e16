/* Register map of the CH573 peripherals the board code uses: GPIO ports A and B and
 * UART1. */
#ifndef CH573SFR_H_
#define CH573SFR_H_

#include <stdint.h>

#define REG8(address) (*(volatile uint8_t *)(address))
#define REG16(address) (*(volatile uint16_t *)(address))
#define REG32(address) (*(volatile uint32_t *)(address))

/* GPIO: one bit per pin in each register */
#define GPIO_PA_BASE 0x400010A0u
#define GPIO_PB_BASE 0x400010C0u
#define GPIO_DIR(port) REG32((port) + 0x00)    /* 1 = output */
#define GPIO_PIN(port) REG32((port) + 0x04)    /* input levels */
#define GPIO_OUT(port) REG32((port) + 0x08)
#define GPIO_CLR(port) REG32((port) + 0x0C)    /* write 1 to drive low */
#define GPIO_PU(port) REG32((port) + 0x10)     /* input pull-up */
#define GPIO_PD_DRV(port) REG32((port) + 0x14) /* input pull-down, output drive strength */

/* UART1: TX on PA9, RX on PA8 */
#define UART1_BASE 0x40003400u
#define UART1_IER REG8(UART1_BASE + 0x01)
#define UART1_FCR REG8(UART1_BASE + 0x02)
#define UART1_LCR REG8(UART1_BASE + 0x03)
#define UART1_LSR REG8(UART1_BASE + 0x05)
#define UART1_RBR REG8(UART1_BASE + 0x08)
#define UART1_THR REG8(UART1_BASE + 0x08)
#define UART1_TFC REG8(UART1_BASE + 0x0B)
#define UART1_DL REG16(UART1_BASE + 0x0C)
#define UART1_DIV REG8(UART1_BASE + 0x0E)
#define UART_IER_TXD_EN 0x40u
#define UART_FCR_FIFO_EN 0x01u
#define UART_FCR_CLEAR 0x06u /* empty both FIFOs */
#define UART_LCR_8N1 0x03u
#define UART_LSR_DATA_READY 0x01u
#define UART_TX_FIFO_SIZE 8u

#endif /* CH573SFR_H_ */
