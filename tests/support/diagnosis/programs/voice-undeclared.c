/*
 * Makes PA0 an output, assigns 5 to wait_time, then returns 0.
 */
#include "asr.h"

int main() {
  pinMode(PA0, OUTPUT);
  wait_time = 5;
  return 0;
}
