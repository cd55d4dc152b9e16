/*
 * setup calls blink above its definition, which inverts P1 times times.
 */
#include <STC8HX.h>

void setup() {
  blink(3);
}

void blink(int times) {
  while (times--) P1 = ~P1;
}

void loop() {}
