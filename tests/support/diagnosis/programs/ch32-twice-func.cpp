/*
 * Two empty blink definitions share one signature, and main calls blink.
 */
#include "CH32V103.h"

void blink() {}

void blink() {}

int main(void) {
  blink();
  while (1) {}
}
