#include "CH32V103.h"

// 70000 bytes in flash: more than its 64 KiB.
const unsigned char picture[70000] = {1, 2, 3};

int main(void) {
  volatile unsigned char sum = 0;
  for (unsigned i = 0; i < sizeof picture; ++i) sum += picture[i];
  while (1) {}
}
