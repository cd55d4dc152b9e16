/*
 * One scope declares wait_time with 1, then 2, before the delay.
 */
#include "CH32V103.h"

int main(void) {
  int wait_time = 1;
  int wait_time = 2;
  delay(wait_time);
  while (1) {}
}
