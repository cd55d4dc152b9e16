/*
 * Puts a one-byte lookahead on top of the polled USART driver: peek() takes a byte out of the
 * receiver and keeps it in peeked_, and read() hands that byte out before asking the driver again.
 */
#include "HardwareSerial.h"

#include "usart.h"

HardwareSerial::HardwareSerial(int port) : port_(port), peeked_(-1) {}

bool HardwareSerial::begin(unsigned long baud) {
  peeked_ = -1;
  return usart_open(port_, baud) == 0;
}

void HardwareSerial::end() {
  usart_close(port_);
  peeked_ = -1;
}

// 1 means at least one byte, not a count.
int HardwareSerial::available() { return peeked_ >= 0 || usart_ready(port_) ? 1 : 0; }

int HardwareSerial::read() {
  if (peeked_ >= 0) {
    const int c = peeked_;
    peeked_ = -1;
    return c;
  }
  return usart_get(port_);
}

int HardwareSerial::peek() {
  if (peeked_ < 0) peeked_ = usart_get(port_);
  return peeked_;
}

size_t HardwareSerial::write(uint8_t byte) { return usart_put(port_, byte) < 0 ? 0 : 1; }

HardwareSerial::operator bool() const { return usart_is_open(port_) != 0; }
