/*
 * A prototype alone introduces blink, which main calls with 3.
 */
#include "CH32V103.h"

void blink(int times);

int main(void) {
  pinMode(PA0, OUTPUT);
  blink(3);
  while (1) {}
}
