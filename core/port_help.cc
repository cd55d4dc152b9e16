#include "core/port_help.h"

#include <algorithm>
#include <tuple>

#include "base/formatted.h"
#include "core/texts.h"

namespace {

// A name split for ordering: COM ports first by number, then everything else by the text
// before its trailing digits and then by their value ("/dev/ttyUSB2" before "/dev/ttyUSB10").
struct SortKey {
  bool not_com;
  std::string stem;
  long number;
};

SortKey KeyOf(const std::string& name) {
  size_t digits = name.size();
  while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
  long number = -1;
  if (digits < name.size() && name.size() - digits <= 9) {
    number = 0;
    for (size_t i = digits; i < name.size(); ++i) number = number * 10 + (name[i] - '0');
  }
  const std::string stem = name.substr(0, digits);
  return {stem != "COM", stem, number};
}

bool Before(const SerialPortInfo& a, const SerialPortInfo& b) {
  const SortKey x = KeyOf(a.name), y = KeyOf(b.name);
  return std::tie(x.not_com, x.stem, x.number, a.name) <
         std::tie(y.not_com, y.stem, y.number, b.name);
}

}  // namespace

std::string WithPortHelp(const std::string& message, const std::string& asked_port,
                         std::vector<SerialPortInfo> ports) {
  std::string text = message + "\n";
  if (ports.empty()) return text + kNoPortsFound;
  std::sort(ports.begin(), ports.end(), Before);
  text += kPortsHeading;
  const SerialPortInfo* usb = nullptr;
  int usb_count = 0;
  for (const SerialPortInfo& port : ports) {
    text += "\n" + port.name;
    if (!port.description.empty()) text += "  " + port.description;
    if (port.usb) {
      usb = &port;
      ++usb_count;
    }
  }
  // The one adapter being the port asked for says nothing new.
  if (usb_count == 1 && usb->name != asked_port) {
    text += "\n" + Formatted(kOnlyUsbPort, usb->name.c_str());
  }
  return text;
}
