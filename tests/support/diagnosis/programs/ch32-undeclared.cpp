/*
 * After setting PA0's mode, main assigns 5 to wait_time and idles.
 */
#include "CH32V103.h"

int main(void) {
  pinMode(PA0, OUTPUT);
  wait_time = 5;
  while (1) {}
}
