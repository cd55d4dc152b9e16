/* UART1 as the debug port. */
#include "debug.h"

#include "CH573SFR.h"
#include "system.h"

/* About a second at the reset clock: a transmitter that stays full longer is taken as
 * broken and the byte is reported as not sent. */
#define TX_WAIT_LIMIT 1600000u
#define PIN_TX (1u << 9)
#define PIN_RX (1u << 8)

static uint8_t debug_open;

int debug_init(uint32_t baud) {
  if (baud == 0 || baud > SystemCoreClock) return -1;
  const uint32_t divider = (SystemCoreClock + 4u * baud) / (8u * baud); /* nearest */
  if (divider == 0 || divider > 0xFFFFu) return -1;
  GPIO_OUT(GPIO_PA_BASE) |= PIN_TX; /* idle level high before the pin drives */
  GPIO_DIR(GPIO_PA_BASE) |= PIN_TX;
  GPIO_DIR(GPIO_PA_BASE) &= ~PIN_RX;
  GPIO_PU(GPIO_PA_BASE) |= PIN_RX;
  UART1_DIV = 1;
  UART1_DL = (uint16_t)divider;
  UART1_FCR = UART_FCR_FIFO_EN | UART_FCR_CLEAR;
  UART1_LCR = UART_LCR_8N1;
  UART1_IER = UART_IER_TXD_EN;
  debug_open = 1;
  return 0;
}

int debug_putc(char c) {
  if (!debug_open) return -1;
  for (uint32_t spins = 0; UART1_TFC >= UART_TX_FIFO_SIZE; ++spins)
    if (spins == TX_WAIT_LIMIT) return -1;
  UART1_THR = (uint8_t)c;
  return (unsigned char)c;
}

int debug_getc(void) {
  while (debug_open)
    if (UART1_LSR & UART_LSR_DATA_READY) return UART1_RBR;
  return -1;
}
