/*
 * A loop bounded by the zero-initialised count precedes the endless one.
 */
#include "CH32V103.h"

int count;

int main(void) {
  while (count < 3) {
    count = count + 1
  }
  while (1) {}
}
