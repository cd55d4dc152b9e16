/*
 * Reads the port number from the command line, pairs it with a device in a Port, and opens the
 * serial line on that device, reporting the outcome as an Ending.
 */
#include "core/port_text.h"

#include "base/command_line.h"
#include "platform/serial.h"

namespace {

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The file name without ".exe", in lower case.
std::string Stem(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  std::string name = Lower(slash == std::string::npos ? path : path.substr(slash + 1));
  // A name that is only ".exe" is kept, so the stem does not become empty.
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0)
    name.resize(name.size() - 4);
  return name;
}

}  // namespace

PortArgument PortFromCommandLine(const std::string& command_line, const std::string& program_file) {
  PortArgument port;
  const size_t name_end = ProgramNameEnd(command_line);
  size_t start = 0;
  while (start < name_end && (command_line[start] == ' ' || command_line[start] == '\t')) ++start;
  std::string first;
  for (size_t i = start; i < name_end; ++i)
    if (command_line[i] != '"') first += command_line[i];
  const bool names_this_program = !first.empty() && Stem(first) == Stem(program_file);
  // For "COM3" alone the first word is not this program, so the search starts at 0 and finds the M
  // inside that word.
  const size_t m = command_line.find('M', names_this_program ? name_end : 0);
  if (m == std::string::npos) return port;
  port.text = command_line.substr(m + 1);
  int number = 0;
  for (char c : port.text) {
    if (c < '0' || c > '9') break;
    number = number * 10 + (c - '0');
    // Tested after each digit, so number never passes 99999 and cannot overflow; port.number is
    // still 0 here, while text keeps all the digits.
    if (number > 9999) return port;
  }
  port.number = number;
  return port;
}

Port PortOnThisPc(int number, const std::string& tool_folder) {
  Port port;
  port.number = number;
  port.name = PortName(number);
  port.device = SerialDevice(port.name, number, tool_folder);
  return port;
}

ending::Ending OpenPort(SerialLine* line, const Port& port, const LineSettings& settings) {
  const bool open = line->Open(port.device, settings);
  ending::Ending opened = line->OpenEnding();
  if (open) {
    // Only what is replaced: detail stays, and RefusedSetting later reads it.
    opened.what = ending::What::kOk;
    return opened;
  }
  opened.port = port.number;
  return opened;
}

std::string RefusedSetting(const ending::Ending& opened) {
  return opened.detail.empty() ? std::string() : "; " + opened.detail;
}
