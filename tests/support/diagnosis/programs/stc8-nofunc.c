/*
 * setup makes pin 37 an output, then calls dealy with 500.
 */
#include <STC8HX.h>

void setup() {
  pinMode(37, OUTPUT);
  dealy(500);
}

void loop() {}
