/* Clock set-up, run by the start-up code before the static constructors and main. */
#ifndef SYSTEM_CH32V10X_H_
#define SYSTEM_CH32V10X_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Core clock in Hz; the peripheral buses run at the same rate. */
extern uint32_t SystemCoreClock;

void SystemInit(void);

#ifdef __cplusplus
}
#endif

#endif /* SYSTEM_CH32V10X_H_ */
