#include <STC8HX.h>

/* 40000 bytes each in flash: together more than its 64 KiB. */
const unsigned char __code picture[40000] = {1, 2, 3};
const unsigned char __code second[40000] = {4, 5, 6};

void setup() {
  P1 = picture[P3] + second[P3];
}

void loop() {}
