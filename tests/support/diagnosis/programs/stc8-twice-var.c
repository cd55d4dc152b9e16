/*
 * Two initialised file-scope definitions of count precede empty setup and loop.
 */
#include <STC8HX.h>

int count = 1;
int count = 2;

void setup() {}

void loop() {}
