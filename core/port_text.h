// The serial port that the host names at the end of a window tool's command line, as COM
// followed by the port number ("stcprog.exe COM3"), and the value the tool carries it in from
// there to the line's open, its messages and the run log.
#ifndef LUMO_CORE_PORT_TEXT_H_
#define LUMO_CORE_PORT_TEXT_H_

#include <string>

#include "base/ending.h"
#include "base/port_name.h"
#include "platform/serial.h"

struct Port {
  int number = 0;      // 0 names no port
  std::string name;    // "COM3": how the messages, the port help and the run log name it
  std::string device;  // what the serial line opens (SerialDevice); empty: none
};

// Port n, its device as the platform finds it from the tool folder (a folder path ending in
// its separator).
Port PortOnThisPc(int number, const std::string& tool_folder);

// Opens the line on the port's device with the settings. kOk when it is open (a setting the
// device refused, which the open went on without, in its detail); else why it could not be
// opened (missing, taken, refused to this user), the port's number filled in.
ending::Ending OpenPort(SerialLine* line, const Port& port, const LineSettings& settings);

// For the run log's line on an open port: "; " and the setting the device refused, or nothing.
std::string RefusedSetting(const ending::Ending& opened);

struct PortArgument {
  std::string text;  // everything after the first upper-case M of the arguments
  int number = 0;    // its leading decimal digits; 0 names no port
};

// The M is looked for after the program name (quoted or not, by the Windows rules), so that a
// folder such as "My Tools" in the program's path cannot spoil the port; but only when the
// first word names this program (program_file, the running program's file name: any case,
// with or without ".exe", with or without a folder): a host that starts the tool with "COM3"
// as the whole command line has no program name in it. No M, no digit right after it, or a
// number past any port (above 9999) give port 0, which no device has, so that the tool's
// port-not-found message reports it.
PortArgument PortFromCommandLine(const std::string& command_line, const std::string& program_file);

#endif  // LUMO_CORE_PORT_TEXT_H_
