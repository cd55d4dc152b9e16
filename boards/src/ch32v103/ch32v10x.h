/* Register map of the CH32V103 peripherals the board code uses: clock control, the GPIO
 * ports A to C and the three USARTs. */
#ifndef CH32V10X_H_
#define CH32V10X_H_

#include <stdint.h>

#define REG32(address) (*(volatile uint32_t *)(address))

/* Clock control */
#define RCC_BASE 0x40021000u
#define RCC_CTLR REG32(RCC_BASE + 0x00)
#define RCC_CFGR0 REG32(RCC_BASE + 0x04)
#define RCC_INTR REG32(RCC_BASE + 0x08)
#define RCC_APB2PCENR REG32(RCC_BASE + 0x18)
#define RCC_APB1PCENR REG32(RCC_BASE + 0x1C)
#define RCC_HSION (1u << 0)
#define RCC_HSIRDY (1u << 1)
#define RCC_HSEON (1u << 16)
#define RCC_CSSON (1u << 19)
#define RCC_PLLON (1u << 24)
#define RCC_AFIOEN (1u << 0)
#define RCC_IOPAEN (1u << 2)
#define RCC_IOPBEN (1u << 3)
#define RCC_IOPCEN (1u << 4)
#define RCC_USART1EN (1u << 14)
#define RCC_USART2EN (1u << 17)
#define RCC_USART3EN (1u << 18)

/* GPIO: four configuration bits per pin, eight pins in CFGLR and eight in CFGHR */
#define GPIOA_BASE 0x40010800u
#define GPIOB_BASE 0x40010C00u
#define GPIOC_BASE 0x40011000u
#define GPIO_CFGLR(port) REG32((port) + 0x00)
#define GPIO_CFGHR(port) REG32((port) + 0x04)
#define GPIO_INDR(port) REG32((port) + 0x08)
#define GPIO_OUTDR(port) REG32((port) + 0x0C)
#define GPIO_BSHR(port) REG32((port) + 0x10)
#define GPIO_BCR(port) REG32((port) + 0x14)
#define GPIO_CFG_INPUT_FLOATING 0x4u
#define GPIO_CFG_INPUT_PULL 0x8u  /* pull-up or pull-down by the OUTDR bit */
#define GPIO_CFG_OUTPUT_PP 0x3u   /* push-pull, 50 MHz */
#define GPIO_CFG_ALT_PP 0xBu      /* alternate function push-pull, 50 MHz */

/* USART */
#define USART1_BASE 0x40013800u
#define USART2_BASE 0x40004400u
#define USART3_BASE 0x40004800u
#define USART_STATR(port) REG32((port) + 0x00)
#define USART_DATAR(port) REG32((port) + 0x04)
#define USART_BRR(port) REG32((port) + 0x08)
#define USART_CTLR1(port) REG32((port) + 0x0C)
#define USART_RXNE (1u << 5)
#define USART_TXE (1u << 7)
#define USART_RE (1u << 2)
#define USART_TE (1u << 3)
#define USART_UE (1u << 13)

/* Sets the four configuration bits of one pin (0 to 15) of a GPIO port. */
static inline void gpio_configure(uint32_t port, unsigned pin, uint32_t cfg) {
  volatile uint32_t *reg = pin < 8 ? &GPIO_CFGLR(port) : &GPIO_CFGHR(port);
  const unsigned shift = (pin & 7u) * 4u;
  *reg = (*reg & ~(0xFu << shift)) | (cfg << shift);
}

#endif /* CH32V10X_H_ */
