/*
 * The global is spelt wait_time, the argument of delay wait_tme.
 */
#include "CH32V103.h"

int wait_time = 100;

int main(void) {
  pinMode(PA0, OUTPUT);
  delay(wait_tme);
  while (1) {}
}
