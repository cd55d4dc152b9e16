// The command lines the tools run, as each tool writes them once in tests/expected/, by tool and
// entry name (expected::Fill of tests/support/expected_lines.h fills the holes):
//   compile, link, convert   the toolchain steps (voiceprog: compile, link, image)
//   link+WORD[+WORD]         the link line of a program that holds those feature words
//   download                 voiceprog: the download program's parameters for port {N}
// A line holds the holes {T} (the tool folder as the tool sees it, ending in its separator),
// {D} (the desktop, without a separator at its end) and {N} (a port number). Backslashes are
// Windows separators; the Linux tools turn them into slashes after splitting the line.
#ifndef LUMO_TESTS_E2E_TOOL_LINES_H_
#define LUMO_TESTS_E2E_TOOL_LINES_H_

#include <string>

#include "tests/support/expected_lines.h"

namespace e2e {

// The entry of the tool (stcprog, voiceprog, ch32hex, ch32drive, ch57build); an entry the
// tool does not have ends the test program with a message that names it.
std::string ToolLine(const std::string& tool, const std::string& entry);

// The name of the CH32V103 tools' link entry for a program with these feature words.
std::string Ch32LinkEntry(bool serial, bool rtos);

}  // namespace e2e

#endif  // LUMO_TESTS_E2E_TOOL_LINES_H_
