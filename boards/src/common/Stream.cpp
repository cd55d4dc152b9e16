/*
 * Pulls bytes through read() until length or a negative result; adds no terminator.
 */
#include "Stream.h"

size_t Stream::readBytes(char *buffer, size_t length) {
  size_t count = 0;
  while (count < length) {
    const int c = read();
    if (c < 0) break;
    buffer[count++] = static_cast<char>(c);
  }
  return count;
}
