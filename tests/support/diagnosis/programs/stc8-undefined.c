/*
 * A prototype alone introduces blink, which setup calls after pinMode.
 */
#include <STC8HX.h>

void blink(void);

void setup() {
  pinMode(37, OUTPUT);
  blink();
}

void loop() {}
