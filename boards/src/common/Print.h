// Text and number output on top of a byte sink; the sink (a serial port, a display line)
// implements write(uint8_t).
#ifndef BOARD_PRINT_H_
#define BOARD_PRINT_H_

#include <stddef.h>
#include <stdint.h>

#define DEC 10
#define HEX 16
#define OCT 8
#define BIN 2

class String;

class Print {
 public:
  // Returns the number of bytes the sink took: 0 when it took none.
  virtual size_t write(uint8_t byte) = 0;
  // Writes byte after byte and stops at the first one the sink refuses.
  virtual size_t write(const uint8_t *buffer, size_t size);
  size_t write(const char *text);

  size_t print(const char *text);
  size_t print(const String &text);
  size_t print(char c);
  size_t print(int value, int base = DEC);
  size_t print(unsigned int value, int base = DEC);
  size_t print(long value, int base = DEC);
  size_t print(unsigned long value, int base = DEC);

  size_t println();
  size_t println(const char *text);
  size_t println(const String &text);
  size_t println(char c);
  size_t println(int value, int base = DEC);
  size_t println(unsigned int value, int base = DEC);
  size_t println(long value, int base = DEC);
  size_t println(unsigned long value, int base = DEC);

 private:
  size_t printNumber(unsigned long value, int base, bool negative);
};

#endif  // BOARD_PRINT_H_
