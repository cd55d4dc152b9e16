#include "CH32V103.h"

// 30000 bytes in RAM: more than its 20 KiB.
unsigned char buffer[30000];

int main(void) {
  for (unsigned i = 0; i < sizeof buffer; ++i) buffer[i] = i;
  while (1) {}
}
