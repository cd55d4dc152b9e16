#include "CH57xBLE.h"

/* The stack's working memory: zeroed by the start-up code, cleared again on each set-up. */
static uint32_t ble_memory[256];
static uint8_t ble_ready;

void CH57X_BLEInit(void) {
  for (unsigned i = 0; i < sizeof(ble_memory) / sizeof(ble_memory[0]); ++i) ble_memory[i] = 0;
  ble_ready = 1;
}

int CH57X_BLEInitialised(void) { return ble_ready; }
