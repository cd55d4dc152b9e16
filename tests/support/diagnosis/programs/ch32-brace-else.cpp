#include "CH32V103.h"

int main(void) {
  pinMode(PA0, OUTPUT);
  if (digitalRead(PA1)) {
    digitalWrite(PA0, HIGH);
  else
    digitalWrite(PA0, LOW);
  while (1) {}
}
