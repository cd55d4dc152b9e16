#include "CH57x_common.h"

int main(void) {
  pinMode(PA4, OUTPUT);
  while (1) {
    digitalWrite(PA4, HIGH);
}
