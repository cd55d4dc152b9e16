// The serial port that the host names at the end of a window tool's command line, as COM
// followed by the port number ("stcprog.exe COM3").
#ifndef LUMO_SHARED_PORT_TEXT_H_
#define LUMO_SHARED_PORT_TEXT_H_

#include <string>

struct PortArgument {
  std::string text;  // everything after the first upper-case M of the arguments
  int number = 0;    // its leading decimal digits; 0 names no port
};

// The M is looked for only after the program name (quoted or not, by the Windows rules), so
// that a folder such as "My Tools" in the program's path cannot spoil the port. No M, no
// digit right after it, or a number past any port (above 9999) give port 0, which no
// device has, so that the tool's port-not-found message reports it.
PortArgument PortFromCommandLine(const std::string& command_line);

#endif  // LUMO_SHARED_PORT_TEXT_H_
