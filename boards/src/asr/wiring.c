/* Pins and delays of the voice module. Pins 0 to 15 are PA0 to PA15, pins 16 to 31 PB0 to
 * PB15. */
#include "wiring.h"

#include "asr_chip.h"
#include "asr_system.h"

/* Core cycles of one pass of the delay loop (an add and a taken branch), an estimate. */
#define SPIN_CYCLES 4u

/* The port of a pin and its bit there; 0 for a pin the chip does not have. */
static uint32_t locate(uint8_t pin, uint32_t *bit) {
  if (pin < 16) {
    *bit = 1u << pin;
    return GPIOA_BASE;
  }
  if (pin < 32) {
    *bit = 1u << (pin - 16);
    return GPIOB_BASE;
  }
  return 0;
}

void pinMode(uint8_t pin, uint8_t mode) {
  uint32_t bit;
  const uint32_t port = locate(pin, &bit);
  if (!port) return;
  if (mode == OUTPUT) {
    GPIO_PULL(port) &= ~bit;
    GPIO_DIR(port) |= bit;
    return;
  }
  GPIO_DIR(port) &= ~bit;
  if (mode == INPUT_PULLUP || mode == INPUT_PULLDOWN) {
    if (mode == INPUT_PULLUP)
      GPIO_PULL_UP(port) |= bit;
    else
      GPIO_PULL_UP(port) &= ~bit;
    GPIO_PULL(port) |= bit;
  } else {
    GPIO_PULL(port) &= ~bit;
  }
}

void digitalWrite(uint8_t pin, uint8_t value) {
  uint32_t bit;
  const uint32_t port = locate(pin, &bit);
  if (!port) return;
  if (value)
    GPIO_OUT(port) |= bit;
  else
    GPIO_OUT(port) &= ~bit;
}

int digitalRead(uint8_t pin) {
  uint32_t bit;
  const uint32_t port = locate(pin, &bit);
  if (!port) return LOW;
  return GPIO_IN(port) & bit ? HIGH : LOW;
}

static void spin(uint32_t passes) {
  if (passes == 0) return;
  __asm__ volatile("1: addi %0, %0, -1\n\tbnez %0, 1b" : "+r"(passes));
}

static uint32_t passes_for(uint32_t us) {
  return (uint32_t)((uint64_t)us * SystemCoreClock / (1000000u * SPIN_CYCLES));
}

void delayMicroseconds(uint32_t us) {
  for (; us >= 1000u; us -= 1000u) spin(passes_for(1000u));
  spin(passes_for(us));
}

void delay(uint32_t ms) {
  while (ms--) delayMicroseconds(1000u);
}
