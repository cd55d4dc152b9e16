// The help that follows a window tool's port message (the port is missing or taken, or no
// board answers on it): the serial ports this PC has, so that the pupil can pick the right
// one in the host.
#ifndef LUMO_CORE_PORT_HELP_H_
#define LUMO_CORE_PORT_HELP_H_

#include <string>
#include <vector>

#include "platform/serial.h"

// The message, unchanged, then on lines after it: the heading and one line per port ("COM4"
// and its description), COM ports by number first, then devices by name; or that there is
// none. When exactly one of them is a USB adapter and it is not the port asked for (by its
// name, "COM3"), a last
// line says the board is probably there. GBK.
std::string WithPortHelp(const std::string& message, const std::string& asked_port,
                         std::vector<SerialPortInfo> ports);

#endif  // LUMO_CORE_PORT_HELP_H_
