/* Polled USART driver and the debug port on USART1. */
#include "usart.h"

#include "ch32v10x.h"
#include "debug.h"
#include "system_ch32v10x.h"

/* About a second at the reset clock: a transmitter that stays busy longer is taken as
 * broken and the byte is reported as not sent. */
#define TX_WAIT_LIMIT 2000000u

struct usart_port {
  uint32_t base;
  volatile uint32_t *clock_enable;
  uint32_t clock_bit;
  uint32_t gpio;
  uint8_t tx_pin;
  uint8_t rx_pin;
  uint8_t gpio_clock_bit;
};

static const struct usart_port *port_of(int port) {
  static const struct usart_port ports[3] = {
      {USART1_BASE, &RCC_APB2PCENR, RCC_USART1EN, GPIOA_BASE, 9, 10, RCC_IOPAEN},
      {USART2_BASE, &RCC_APB1PCENR, RCC_USART2EN, GPIOA_BASE, 2, 3, RCC_IOPAEN},
      {USART3_BASE, &RCC_APB1PCENR, RCC_USART3EN, GPIOB_BASE, 10, 11, RCC_IOPBEN},
  };
  return port >= 1 && port <= 3 ? &ports[port - 1] : 0;
}

int usart_open(int port, uint32_t baud) {
  const struct usart_port *p = port_of(port);
  /* The divider has four fraction bits: it cannot be below 16. */
  if (!p || baud == 0 || baud > SystemCoreClock / 16) return -1;
  RCC_APB2PCENR |= RCC_AFIOEN | p->gpio_clock_bit;
  *p->clock_enable |= p->clock_bit;
  gpio_configure(p->gpio, p->tx_pin, GPIO_CFG_ALT_PP);
  gpio_configure(p->gpio, p->rx_pin, GPIO_CFG_INPUT_FLOATING);
  USART_CTLR1(p->base) = 0;
  USART_BRR(p->base) = (SystemCoreClock + baud / 2) / baud; /* nearest divider */
  USART_CTLR1(p->base) = USART_UE | USART_TE | USART_RE;
  return 0;
}

void usart_close(int port) {
  const struct usart_port *p = port_of(port);
  if (p) USART_CTLR1(p->base) = 0;
}

int usart_is_open(int port) {
  const struct usart_port *p = port_of(port);
  return p && (USART_CTLR1(p->base) & USART_UE) ? 1 : 0;
}

int usart_put(int port, uint8_t c) {
  if (!usart_is_open(port)) return -1;
  const uint32_t base = port_of(port)->base;
  for (uint32_t spins = 0; !(USART_STATR(base) & USART_TXE); ++spins)
    if (spins == TX_WAIT_LIMIT) return -1;
  USART_DATAR(base) = c;
  return c;
}

int usart_ready(int port) {
  return usart_is_open(port) && (USART_STATR(port_of(port)->base) & USART_RXNE) ? 1 : 0;
}

int usart_get(int port) {
  if (!usart_ready(port)) return -1;
  return (int)(USART_DATAR(port_of(port)->base) & 0xFFu);
}

int debug_init(uint32_t baud) { return usart_open(1, baud); }

int debug_putc(char c) { return usart_put(1, (uint8_t)c) < 0 ? -1 : (unsigned char)c; }

int debug_getc(void) {
  while (usart_is_open(1)) {
    const int c = usart_get(1);
    if (c >= 0) return c;
  }
  return -1;
}
