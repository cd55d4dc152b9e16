/*
 * setup stores 300 in an unsigned char, which keeps 44 (300 - 256).
 */
#include <STC8HX.h>

unsigned char level;

void setup() {
  level = 300;
}

void loop() {}
