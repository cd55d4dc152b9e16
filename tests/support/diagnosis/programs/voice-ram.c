#include "asr.h"

/* 70000 bytes in RAM: more than its 64 KiB. */
unsigned char buffer[70000];

int main() {
  for (unsigned i = 0; i < sizeof buffer; ++i) buffer[i] = i;
  return 0;
}
