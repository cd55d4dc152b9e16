/*
 * setup makes pin 37 an output, then assigns 5 to wait_time.
 */
#include <STC8HX.h>

void setup() {
  pinMode(37, OUTPUT);
  wait_time = 5;
}

void loop() {}
