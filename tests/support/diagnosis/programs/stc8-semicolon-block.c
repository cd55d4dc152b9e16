/*
 * setup holds a loop bounded by count, then an assignment of 0.
 */
#include <STC8HX.h>

int count;

void setup() {
  while (count < 3) {
    count++;
  }
  count = 0
}

void loop() {}
