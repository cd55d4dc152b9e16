/* The macro pin becomes 3 within the board header's text too. */
#define pin 3
#include <STC8HX.h>

void setup() {
  pinMode(37, OUTPUT);
}

void loop() {}
