/*
 * Two file-scope definitions of count precede a main that only idles.
 */
#include "CH32V103.h"

int count = 1;
int count = 2;

int main(void) {
  while (1) {}
}
