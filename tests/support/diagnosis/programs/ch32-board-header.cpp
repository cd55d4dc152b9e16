// The global delay is defined before the board header is read.
int delay;
#include "CH32V103.h"

int main(void) {
  pinMode(PA0, OUTPUT);
  while (1) {}
}
