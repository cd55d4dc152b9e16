/*
 * Sets PA4's mode, then calls digitalWrite with the pin alone.
 */
#include "CH57x_common.h"

int main(void) {
  pinMode(PA4, OUTPUT);
  digitalWrite(PA4);
  while (1) {}
}
