#include <STC8HX.h>

void setup() {
  pinMode(37, OUTPUT);
  if (digitalRead(36)) {
    digitalWrite(37, HIGH);
}

void loop() {}
