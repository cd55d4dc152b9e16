/*
 * setup holds two calls on pin 37, mode first, then level.
 */
#include <STC8HX.h>

void setup() {
  pinMode(37, OUTPUT)
  digitalWrite(37, HIGH);
}

void loop() {}
