/*
 * Finds one entry of a tool's text file and fills the holes in it. Line opens and reads the file
 * anew on each call and checks the form of the lines that are not comments, so a malformed line
 * stops the program whichever entry was asked for. Fill works on any text and shares no state with
 * Line.
 */
#include "tests/support/expected_lines.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace expected {
namespace {

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "expected lines: %s\n", message.c_str());
  // abort need not flush open streams, so the message is pushed out first.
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
    // Bars inside the text are allowed because only the first and last count: link |a|b| has them
    // at 5 and 9 and yields a|b.
    if (blank == 0 || blank == std::string::npos || open == std::string::npos || open == close ||
        line.find_first_not_of(' ', blank) != open || close != line.size() - 1)
      Fail(where + ": not an entry NAME |TEXT|: " + line);
    if (line.compare(0, blank, name) != 0 || blank != name.size()) continue;
    // Reading goes on after a match so that a second entry of the same name is noticed.
    if (found) Fail(where + ": entry " + name + " written twice");
    text = line.substr(open + 1, close - open - 1);
    found = true;
  }
  if (!found) Fail(file + ": no entry " + name);
  return text;
}

std::string Fill(const std::string& text, const std::vector<Hole>& holes) {
  std::string filled;
  size_t at = 0;
  while (at < text.size()) {
    const Hole* found = nullptr;
    // An empty name would match everywhere without moving forward. If several holes match here,
    // the last in the list wins.
    for (const Hole& h : holes)
      if (!h.name.empty() && text.compare(at, h.name.size(), h.name) == 0) found = &h;
    if (found) {
      filled += found->value;
      at += found->name.size();
    } else {
      filled += text[at++];
    }
  }
  return filled;
}

}  // namespace expected
