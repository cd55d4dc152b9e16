/*
 * Makes PA0 an output, calls blinkLed with 3, then idles.
 */
#include "CH32V103.h"

int main(void) {
  pinMode(PA0, OUTPUT);
  blinkLed(3);
  while (1) {}
}
