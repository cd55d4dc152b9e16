/*
 * Led declares on() without a body; main calls it through led.
 */
#include "CH32V103.h"

struct Led {
  void on();
};

Led led;

int main(void) {
  led.on();
  while (1) {}
}
