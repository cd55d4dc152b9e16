/*
 * setup sets pin 37's mode, then calls digitalWrite with it alone.
 */
#include <STC8HX.h>

void setup() {
  pinMode(37, OUTPUT);
  digitalWrite(37);
}

void loop() {}
