/*
 * A global int named delay stands beside the board header's names.
 */
#include <STC8HX.h>

int delay = 3;

void setup() {}

void loop() {}
