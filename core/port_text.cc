#include "core/port_text.h"

#include "core/command_line.h"

PortArgument PortFromCommandLine(const std::string& command_line) {
  PortArgument port;
  const size_t m = command_line.find('M', ProgramNameEnd(command_line));
  if (m == std::string::npos) return port;
  port.text = command_line.substr(m + 1);
  int number = 0;
  for (char c : port.text) {
    if (c < '0' || c > '9') break;
    number = number * 10 + (c - '0');
    if (number > 9999) return port;
  }
  port.number = number;
  return port;
}
