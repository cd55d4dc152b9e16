/* The core exception handlers of the vector table. They come from the interrupt handlers
 * object, or from the RTOS port object in programs that use FreeRTOS; the peripheral
 * slots of the table lead to Default_Handler. */
#ifndef CH32V10X_IT_H_
#define CH32V10X_IT_H_

#ifdef __cplusplus
extern "C" {
#endif

void NMI_Handler(void);
void HardFault_Handler(void);
void SysTick_Handler(void);
void SW_Handler(void);

#ifdef __cplusplus
}
#endif

#endif /* CH32V10X_IT_H_ */
