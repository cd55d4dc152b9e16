// The line rates a Linux serial line can be set to, as baud and as termios speed: one table
// for the serial port and for the board simulator, which reads back what the tool set.
#ifndef LUMO_PLATFORM_TERMIOS_RATES_H_
#define LUMO_PLATFORM_TERMIOS_RATES_H_

#include <termios.h>

namespace termios_rates {

struct Rate {
  int baud;
  speed_t speed;
};

inline constexpr Rate kRates[] = {
    {1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},
    {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
    {230400, B230400}, {460800, B460800}, {921600, B921600}, {1000000, B1000000},
};

// B0 for a baud rate the table lacks.
inline speed_t SpeedOf(int baud) {
  for (const Rate& r : kRates)
    if (r.baud == baud) return r.speed;
  return B0;
}

// 0 for a speed the table lacks.
inline int BaudOf(speed_t speed) {
  for (const Rate& r : kRates)
    if (r.speed == speed) return r.baud;
  return 0;
}

}  // namespace termios_rates

#endif  // LUMO_PLATFORM_TERMIOS_RATES_H_
