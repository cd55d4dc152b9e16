/* Pins and delays of the CH32V103. Pin n is bit n % 16 of port A, B or C (n / 16). */
#include "wiring.h"

#include "ch32v10x.h"
#include "rv3ufi.h"
#include "system_ch32v10x.h"

#define PORT_COUNT 3
/* Core cycles of one pass of the delay loop (an add and a taken branch), an estimate. */
#define SPIN_CYCLES 4u

static uint32_t port_base(uint8_t pin) {
  static const uint32_t bases[PORT_COUNT] = {GPIOA_BASE, GPIOB_BASE, GPIOC_BASE};
  return pin < 16 * PORT_COUNT ? bases[pin / 16] : 0;
}

void pinMode(uint8_t pin, uint8_t mode) {
  const uint32_t port = port_base(pin);
  if (!port) return;
  const uint32_t bit = 1u << (pin % 16);
  RCC_APB2PCENR |= RCC_IOPAEN << (pin / 16);
  switch (mode) {
    case OUTPUT:
      gpio_configure(port, pin % 16, GPIO_CFG_OUTPUT_PP);
      break;
    case INPUT_PULLUP:
      GPIO_BSHR(port) = bit;
      gpio_configure(port, pin % 16, GPIO_CFG_INPUT_PULL);
      break;
    case INPUT_PULLDOWN:
      GPIO_BCR(port) = bit;
      gpio_configure(port, pin % 16, GPIO_CFG_INPUT_PULL);
      break;
    default:
      gpio_configure(port, pin % 16, GPIO_CFG_INPUT_FLOATING);
      break;
  }
}

void digitalWrite(uint8_t pin, uint8_t value) {
  const uint32_t port = port_base(pin);
  if (!port) return;
  const uint32_t bit = 1u << (pin % 16);
  if (value)
    GPIO_BSHR(port) = bit;
  else
    GPIO_BCR(port) = bit;
}

int digitalRead(uint8_t pin) {
  const uint32_t port = port_base(pin);
  if (!port) return LOW;
  return (GPIO_INDR(port) >> (pin % 16)) & 1u ? HIGH : LOW;
}

static void spin(uint32_t passes) {
  if (passes == 0) return;
  __asm__ volatile("1: addi %0, %0, -1\n\tbnez %0, 1b" : "+r"(passes));
}

void delayMicroseconds(uint32_t us) {
  const uint32_t passes_per_ms = ufi_muldiv_u32(1000u, SystemCoreClock, 1000000u * SPIN_CYCLES);
  for (; us >= 1000u; us -= 1000u) spin(passes_per_ms);
  spin(ufi_muldiv_u32(us, SystemCoreClock, 1000000u * SPIN_CYCLES));
}

void delay(uint32_t ms) {
  while (ms--) delayMicroseconds(1000u);
}
