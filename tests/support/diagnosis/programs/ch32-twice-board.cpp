/*
 * Defines delay as a countdown: 3 gives three turns, 0 none.
 */
#include "CH32V103.h"

void delay(uint32_t ms) {
  while (ms--) {}
}

int main(void) {
  delay(3);
  while (1) {}
}
