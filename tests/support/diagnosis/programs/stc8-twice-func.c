/*
 * Two empty blink definitions share one signature, and setup calls blink.
 */
#include <STC8HX.h>

void blink() {}

void blink() {}

void setup() {
  blink();
}

void loop() {}
