/*
 * A 120-byte buffer is indexed by the values of ports P3 and P1.
 */
#include <STC8HX.h>

unsigned char buffer[120];

void setup() {
  buffer[P3] = 1;
  P1 = buffer[P1];
}

void loop() {}
