/*
 * The file-scope wait_time of 100 is what main hands to delay.
 */
#include "CH57x_common.h"

int wait_time = 100

int main(void) {
  delay(wait_time);
  while (1) {}
}
