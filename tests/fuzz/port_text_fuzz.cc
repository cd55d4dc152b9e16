// The port from a window tool's command line, on arbitrary command lines.
//
// The first input byte chooses how the rest becomes a command line:
// - even: the bytes are the command line as the process received it;
// - odd: the bytes are an argument vector (arguments separated by zero bytes, the program
//   name first), joined by the Windows rules as the Linux tools see their own command line.
//
// Properties: the number is 0 to 9999; it and the text equal those of a reference written
// here from the documented rule (the text after the first upper-case M that follows the
// program name, the number its leading decimal digits, 0 when there are none or they are past
// 9999); a number above 0 is spelled by the text's leading digits; and for a joined argument
// vector the port is the one an M of the arguments themselves names, the quotes and escapes
// of the join notwithstanding.
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "base/command_line.h"
#include "core/port_text.h"
#include "fuzz_util.h"

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

// Where the program name ends: after the leading blanks, at the first blank that has an even
// number of quotes between the name's start and itself.
size_t ReferenceNameEnd(const std::string& line) {
  size_t start = 0;
  while (start < line.size() && Blank(line[start])) ++start;
  size_t quotes = 0;
  for (size_t i = start; i < line.size(); ++i) {
    if (Blank(line[i]) && quotes % 2 == 0) return i;
    if (line[i] == '"') ++quotes;
  }
  return line.size();
}

// The number that the digits at the start of text spell, or 0 when there are none or their
// value is above 9999 (leading zeros do not count against it).
int ReferenceNumber(const std::string& text) {
  size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  size_t first = 0;
  while (first < digits && text[first] == '0') ++first;
  if (digits - first > 4) return 0;
  int value = 0;
  for (size_t i = first; i < digits; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

struct Reference {
  std::string text;
  int number = 0;
};

// The running program that the target plays.
constexpr char kProgram[] = "stcprog.exe";

// Whether the first word (quotes dropped) names the program: its file name after the last
// separator, any case, with or without ".exe".
bool NamesTheProgram(const std::string& line, size_t name_end) {
  std::string word;
  size_t start = 0;
  while (start < name_end && Blank(line[start])) ++start;
  for (size_t i = start; i < name_end; ++i)
    if (line[i] != '"')
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(line[i])));
  const size_t slash = word.find_last_of("\\/");
  if (slash != std::string::npos) word = word.substr(slash + 1);
  return word == "stcprog" || word == "stcprog.exe";
}

Reference ReferencePort(const std::string& line) {
  Reference port;
  const size_t name_end = ReferenceNameEnd(line);
  for (size_t i = NamesTheProgram(line, name_end) ? name_end : 0; i < line.size(); ++i) {
    if (line[i] == 'M') {
      port.text = line.substr(i + 1);
      port.number = ReferenceNumber(port.text);
      break;
    }
  }
  return port;
}

void CheckLine(const std::string& line) {
  const PortArgument port = PortFromCommandLine(line, kProgram);
  FUZZ_CHECK(port.number >= 0 && port.number <= 9999, "port %d", port.number);
  const Reference expected = ReferencePort(line);
  FUZZ_CHECK(port.text == expected.text, "text of %zu bytes, expected %zu", port.text.size(),
             expected.text.size());
  FUZZ_CHECK(port.number == expected.number, "port %d, expected %d", port.number, expected.number);
  if (port.number > 0) {
    FUZZ_CHECK(!port.text.empty() && port.text[0] >= '0' && port.text[0] <= '9',
               "port %d without a digit after the M", port.number);
    FUZZ_CHECK(ReferenceNumber(port.text) == port.number, "port %d not spelled by the text",
               port.number);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] % 2 == 0) {
    CheckLine(rest);
    return 0;
  }

  std::vector<std::string> args;
  for (size_t start = 0;;) {
    const size_t end = rest.find('\0', start);
    args.push_back(rest.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // A program name holds no quote: the join cannot quote one, and no system names a program
  // so.
  if (args[0].find('"') != std::string::npos) return 0;
  args[0] += "\\stcprog.exe";  // the host names this program first
  const std::string line = JoinCommandLine(args);
  CheckLine(line);

  // The join keeps an M and the digits after it together and ends an argument with a blank
  // or a closing quote, neither a digit: the port is that of the arguments joined by blanks.
  std::string arguments;
  for (size_t k = 1; k < args.size(); ++k) arguments += ' ' + args[k];
  Reference expected;
  const size_t m = arguments.find('M');
  if (m != std::string::npos) expected.number = ReferenceNumber(arguments.substr(m + 1));
  const PortArgument port = PortFromCommandLine(line, kProgram);
  FUZZ_CHECK(port.number == expected.number, "port %d from the joined arguments, expected %d",
             port.number, expected.number);
  return 0;
}
