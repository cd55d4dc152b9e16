/*
 * Includes servo.h after the board header; setup and loop are empty.
 */
#include <STC8HX.h>
#include <servo.h>

void setup() {}

void loop() {}
