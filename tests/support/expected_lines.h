// The tools' command lines as tests/expected/ writes them once, for the tests that check what
// a tool ran. The format and the holes are described in tests/expected/README.md.
#ifndef LUMO_TESTS_SUPPORT_EXPECTED_LINES_H_
#define LUMO_TESTS_SUPPORT_EXPECTED_LINES_H_

#include <string>

namespace expected {

// The text of entry NAME in TOOL's file (tests/expected/TOOL.txt), holes and all. A missing
// file, a missing entry, an entry written twice or a line that is no entry ends the program
// with a message that names the file (and the line or entry): a test must not go on
// comparing against a line that is not there.
std::string Line(const std::string& tool, const std::string& name);

// TEXT with every hole filled: {T} by the tool folder, {D} by the desktop folder, {N} by the
// port number in decimal. Filled text is not searched again for holes.
std::string Fill(std::string text, const std::string& tool_folder, const std::string& desktop = "",
                 int port = 0);

}  // namespace expected

#endif  // LUMO_TESTS_SUPPORT_EXPECTED_LINES_H_
