/*
 * setup compares count with 3, ahead of a block clearing it.
 */
#include <STC8HX.h>

int count;

void setup() {
  if count > 3 {
    count = 0;
  }
}

void loop() {}
