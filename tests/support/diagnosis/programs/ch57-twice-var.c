/*
 * Two initialised file-scope definitions of count precede an idling main.
 */
#include "CH57x_common.h"

int count = 1;
int count = 2;

int main(void) {
  while (1) {}
}
