/* The voice module's fixed settings. */
#include "asr_system.h"

const struct asr_platform_config asr_platform = {
    .core_clock_hz = 96000000u,
    .log_baud = 115200u,
};
