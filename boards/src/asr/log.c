/* UART0 as the log port. */
#include "asr_log.h"

#include <stdarg.h>
#include <stdio.h>

#include "asr_chip.h"
#include "asr_system.h"

/* About a second at the platform clock: a transmitter that stays busy longer is taken as
 * broken and the byte is reported as not sent. */
#define TX_WAIT_LIMIT 24000000u
#define PIN_TX (1u << 2)
#define PIN_RX (1u << 3)

static uint8_t log_open;

int log_init(uint32_t baud) {
  if (baud == 0) return -1;
  const uint32_t divider = (SystemCoreClock + baud / 2) / baud; /* nearest */
  if (divider < UART_BAUDDIV_MIN || divider > UART_BAUDDIV_MAX) return -1;
  GPIO_OUT(GPIOA_BASE) |= PIN_TX; /* idle level high before the pin drives */
  GPIO_DIR(GPIOA_BASE) |= PIN_TX;
  GPIO_DIR(GPIOA_BASE) &= ~PIN_RX;
  GPIO_PULL_UP(GPIOA_BASE) |= PIN_RX;
  GPIO_PULL(GPIOA_BASE) |= PIN_RX;
  UART0_BAUDDIV = divider;
  UART0_CTRL = UART_CTRL_TX_EN | UART_CTRL_RX_EN;
  log_open = 1;
  return 0;
}

int log_putc(char c) {
  if (!log_open) return -1;
  for (uint32_t spins = 0; !(UART0_STATUS & UART_STATUS_TX_READY); ++spins)
    if (spins == TX_WAIT_LIMIT) return -1;
  UART0_DATA = (uint8_t)c;
  return (unsigned char)c;
}

int log_getc(void) {
  while (log_open)
    if (UART0_STATUS & UART_STATUS_RX_READY) return (int)(UART0_DATA & 0xFFu);
  return -1;
}

int log_print(const char *text) {
  int sent = 0;
  for (; *text; ++text, ++sent)
    if (log_putc(*text) < 0) break;
  return sent;
}

int log_printf(const char *format, ...) {
  char line[128];
  va_list args;
  va_start(args, format);
  const int length = vsnprintf(line, sizeof line, format, args);
  va_end(args);
  return length < 0 ? 0 : log_print(line);
}
