/*
 * After setting PA4's mode, main assigns 5 to wait_time and idles.
 */
#include "CH57x_common.h"

int main(void) {
  pinMode(PA4, OUTPUT);
  wait_time = 5;
  while (1) {}
}
