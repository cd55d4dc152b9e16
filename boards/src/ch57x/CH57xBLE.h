/* The Bluetooth LE stack library. This tree models its set-up only: there is no radio
 * driver behind it. */
#ifndef CH57XBLE_H_
#define CH57XBLE_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Sets up the stack's memory; calling it again starts over. */
void CH57X_BLEInit(void);
/* 1 once CH57X_BLEInit() has run. */
int CH57X_BLEInitialised(void);

#ifdef __cplusplus
}
#endif

#endif /* CH57XBLE_H_ */
