/*
 * A main that sets one local to 3 and then idles.
 */
#include "CH32V103.h"

int main(void) {
  int unused = 3;
  while (1) {}
}
