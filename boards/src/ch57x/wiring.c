/* Pins and delays of the CH573. Pins 0 to 15 are PA0 to PA15, pins 16 to 39 PB0 to PB23. */
#include "wiring.h"

#include "CH573SFR.h"
#include "system.h"

/* The core clock taken for the chip out of reset; a program that changes the clock sets
 * the new rate here. */
uint32_t SystemCoreClock = 6400000u;

/* Core cycles of one pass of the delay loop (an add and a taken branch), an estimate. */
#define SPIN_CYCLES 4u

/* The port of a pin and its bit there; 0 for a pin the chip does not have. */
static uint32_t locate(uint8_t pin, uint32_t *bit) {
  if (pin < 16) {
    *bit = 1u << pin;
    return GPIO_PA_BASE;
  }
  if (pin < 40) {
    *bit = 1u << (pin - 16);
    return GPIO_PB_BASE;
  }
  return 0;
}

void pinMode(uint8_t pin, uint8_t mode) {
  uint32_t bit;
  const uint32_t port = locate(pin, &bit);
  if (!port) return;
  if (mode == OUTPUT) {
    GPIO_PD_DRV(port) &= ~bit; /* normal drive strength */
    GPIO_DIR(port) |= bit;
    return;
  }
  GPIO_DIR(port) &= ~bit;
  if (mode == INPUT_PULLUP)
    GPIO_PU(port) |= bit;
  else
    GPIO_PU(port) &= ~bit;
  if (mode == INPUT_PULLDOWN)
    GPIO_PD_DRV(port) |= bit;
  else
    GPIO_PD_DRV(port) &= ~bit;
}

void digitalWrite(uint8_t pin, uint8_t value) {
  uint32_t bit;
  const uint32_t port = locate(pin, &bit);
  if (!port) return;
  if (value)
    GPIO_OUT(port) |= bit;
  else
    GPIO_CLR(port) = bit;
}

int digitalRead(uint8_t pin) {
  uint32_t bit;
  const uint32_t port = locate(pin, &bit);
  if (!port) return LOW;
  return GPIO_PIN(port) & bit ? HIGH : LOW;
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
