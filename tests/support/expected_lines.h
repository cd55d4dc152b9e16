// The tools' command lines as tests/expected/ writes them once, for the tests that check what
// a tool ran. The format and the holes are described in tests/expected/README.md.
#ifndef LUMO_TESTS_SUPPORT_EXPECTED_LINES_H_
#define LUMO_TESTS_SUPPORT_EXPECTED_LINES_H_

#include <string>
#include <vector>

namespace expected {

// The text of entry NAME in TOOL's file (tests/expected/TOOL.txt), holes and all. A missing
// file, a missing entry, an entry written twice or a line that is no entry ends the program
// with a message that names the file (and the line or entry): a test must not go on
// comparing against a line that is not there.
std::string Line(const std::string& tool, const std::string& name);

// A hole of a text and what fills it: {"{T}", "C:\\Tools\\"}.
struct Hole {
  std::string name;
  std::string value;
};

// TEXT with every hole of the list filled by its value: tests/expected/ uses {T} for the tool
// folder, {D} for the desktop folder and {N} for the port number in decimal; the end-to-end
// tests fill holes of their own. Filled text is not searched again for holes, and anything
// that is no hole of the list stays as it is.
std::string Fill(const std::string& text, const std::vector<Hole>& holes);

}  // namespace expected

#endif  // LUMO_TESTS_SUPPORT_EXPECTED_LINES_H_
