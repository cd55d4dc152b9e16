// A byte source that is also a Print sink: what a serial port offers.
#ifndef BOARD_STREAM_H_
#define BOARD_STREAM_H_

#include "Print.h"

class Stream : public Print {
 public:
  // Bytes that read() can return without waiting.
  virtual int available() = 0;
  // The next byte, or -1 when none is waiting.
  virtual int read() = 0;
  // The next byte without taking it, or -1 when none is waiting.
  virtual int peek() = 0;

  // Takes up to length bytes that are already waiting; returns how many it stored. It does
  // not wait for bytes still on their way.
  size_t readBytes(char *buffer, size_t length);
  size_t readBytes(uint8_t *buffer, size_t length) {
    return readBytes(reinterpret_cast<char *>(buffer), length);
  }
};

#endif  // BOARD_STREAM_H_
