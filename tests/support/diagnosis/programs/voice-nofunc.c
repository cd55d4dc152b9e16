/*
 * Makes PA0 an output, calls dealy with 500, then returns 0.
 */
#include "asr.h"

int main() {
  pinMode(PA0, OUTPUT);
  dealy(500);
  return 0;
}
