/*
 * setup holds an increment of count and a test against 3.
 */
#include <STC8HX.h>

int count;

void setup() {
  count++
  if (count > 3) count = 0;
}

void loop() {}
