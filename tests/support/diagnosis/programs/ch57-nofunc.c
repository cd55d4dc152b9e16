/*
 * Makes PA4 an output, calls dealy with 500, then idles.
 */
#include "CH57x_common.h"

int main(void) {
  pinMode(PA4, OUTPUT);
  dealy(500);
  while (1) {}
}
