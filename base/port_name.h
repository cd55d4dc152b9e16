// The name of serial port n, "COM" and its number in decimal, as the host, the boxes and the run
// log write it. The one place the name is made.
#ifndef LUMO_BASE_PORT_NAME_H_
#define LUMO_BASE_PORT_NAME_H_

#include <string>

inline std::string PortName(int number) { return "COM" + std::to_string(number); }

#endif  // LUMO_BASE_PORT_NAME_H_
