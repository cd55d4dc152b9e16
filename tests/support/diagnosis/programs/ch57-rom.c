#include "CH57x_common.h"

/* 460000 bytes in flash: more than its 448 KiB. */
const unsigned char picture[460000] = {1, 2, 3};

int main(void) {
  volatile unsigned char sum = 0;
  for (unsigned i = 0; i < sizeof picture; ++i) sum += picture[i];
  while (1) {}
}
