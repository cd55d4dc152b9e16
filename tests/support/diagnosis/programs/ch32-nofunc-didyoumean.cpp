/*
 * Makes PA0 an output, calls dealy with 500, then idles.
 */
#include "CH32V103.h"

int main(void) {
  pinMode(PA0, OUTPUT);
  dealy(500);
  while (1) {}
}
