// A USART of the board as a Stream. Ports: 1 = USART1 (TX PA9, RX PA10, shared with the
// debug port of the C library's streams), 2 = USART2 (PA2, PA3), 3 = USART3 (PB10, PB11).
// Nothing is sent or received before begin().
#ifndef BOARD_HARDWARESERIAL_H_
#define BOARD_HARDWARESERIAL_H_

#include "Stream.h"

class HardwareSerial : public Stream {
 public:
  explicit HardwareSerial(int port = 1);

  // False for a port that does not exist or a baud rate the clock cannot make; the port
  // is then left as it was.
  bool begin(unsigned long baud);
  void end();

  int available() override;
  int read() override;
  int peek() override;
  // 1, or 0 when the port is off or its transmitter stays busy.
  size_t write(uint8_t byte) override;
  using Print::write;

  explicit operator bool() const;

 private:
  int port_;
  int peeked_;  // a byte taken from the receiver by peek(), or -1
};

#endif  // BOARD_HARDWARESERIAL_H_
