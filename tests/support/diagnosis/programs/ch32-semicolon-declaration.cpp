/*
 * A local wait_time of 100 feeds delay before the endless loop.
 */
#include "CH32V103.h"

int main(void) {
  int wait_time = 100
  delay(wait_time);
  while (1) {}
}
