// What a serial download needs of a port: CComPort on the real line, a scripted fake in
// tests. The calls and their meaning are those of CComPort.
#ifndef LUMO_SHARED_SERIAL_LINE_H_
#define LUMO_SHARED_SERIAL_LINE_H_

#include <cstddef>

class SerialLine {
 public:
  virtual ~SerialLine() = default;
  virtual bool Open(int port, int baud, char parity, int data_bits, int stop_bits) = 0;
  virtual bool SetReadTimeout(unsigned constant_ms) = 0;
  virtual void Reconfigure(int baud, char parity, int data_bits, int stop_bits) = 0;
  virtual bool Read(unsigned char* buffer, size_t count) = 0;
  virtual void Write(const unsigned char* buffer, size_t count) = 0;
  virtual void Purge() = 0;
  virtual void SetRts(bool asserted) = 0;
  virtual void SetDtr(bool asserted) = 0;
  virtual void Close() = 0;
};

#endif  // LUMO_SHARED_SERIAL_LINE_H_
