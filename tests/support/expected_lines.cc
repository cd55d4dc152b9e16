#include "tests/support/expected_lines.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace expected {
namespace {

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "expected lines: %s\n", message.c_str());
  std::fflush(stderr);
  std::abort();
}

// The file of a tool. A Windows test program reaches the Linux folder through the drive
// prefix (Wine's drive for the Linux root); on Linux the prefix is empty.
std::string FileOf(const std::string& tool) {
  return std::string(LUMO_EXPECTED_DRIVE) + LUMO_EXPECTED_DIR + "/" + tool + ".txt";
}

bool IsComment(const std::string& line) {
  return line.find_first_not_of(" \t") == std::string::npos || line[0] == '#';
}

}  // namespace

std::string Line(const std::string& tool, const std::string& name) {
  const std::string file = FileOf(tool);
  std::ifstream in(file, std::ios::binary);
  if (!in) Fail("cannot read " + file);
  std::string line, text;
  bool found = false;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (IsComment(line)) continue;
    const std::string where = file + ":" + std::to_string(number);
    const size_t blank = line.find(' ');
    const size_t open = line.find('|');
    const size_t close = line.rfind('|');
    if (blank == 0 || blank == std::string::npos || open == std::string::npos || open == close ||
        line.find_first_not_of(' ', blank) != open || close != line.size() - 1)
      Fail(where + ": not an entry NAME |TEXT|: " + line);
    if (line.compare(0, blank, name) != 0 || blank != name.size()) continue;
    if (found) Fail(where + ": entry " + name + " written twice");
    text = line.substr(open + 1, close - open - 1);
    found = true;
  }
  if (!found) Fail(file + ": no entry " + name);
  return text;
}

std::string Fill(std::string text, const std::string& tool_folder, const std::string& desktop,
                 int port) {
  const std::string number = std::to_string(port);
  const struct {
    const char* hole;
    const std::string& value;
  } holes[] = {{"{T}", tool_folder}, {"{D}", desktop}, {"{N}", number}};
  std::string filled;
  size_t done = 0;
  for (size_t at = text.find('{'); at != std::string::npos; at = text.find('{', at + 1)) {
    for (const auto& h : holes) {
      if (text.compare(at, 3, h.hole) != 0) continue;
      filled.append(text, done, at - done);
      filled += h.value;
      done = at + 3;
    }
  }
  filled.append(text, done, std::string::npos);
  return filled;
}

}  // namespace expected
