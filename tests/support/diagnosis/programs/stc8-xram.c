/*
 * A 65000-byte __xdata buffer is indexed by ports P3 and P1.
 */
#include <STC8HX.h>

__xdata unsigned char buffer[65000];

void setup() {
  buffer[P3] = 1;
  P1 = buffer[P1];
}

void loop() {}
