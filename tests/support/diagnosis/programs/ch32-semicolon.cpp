/*
 * Two calls on PA0, mode then level, precede the endless loop.
 */
#include "CH32V103.h"

int main(void) {
  pinMode(PA0, OUTPUT)
  digitalWrite(PA0, HIGH);
  while (1) {}
}
