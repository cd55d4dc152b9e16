// Program lookup for the Linux platform files: the tools name programs the Windows way
// ("bin\\gcc.exe", "sdcc"), and the Linux side finds the file to start.
#ifndef LUMO_SHARED_FIND_PROGRAM_H_
#define LUMO_SHARED_FIND_PROGRAM_H_

#include <string>
#include <vector>

// The program as a path to start, or empty text when there is none: a name with a slash is
// taken as it stands, any other is looked up in PATH. A name ending in ".exe" is also found
// without that ending.
std::string FindProgram(const std::string& name);

// A command line as the tools write it, as arguments for an argument vector: split by the
// Windows rules, every backslash turned into a slash.
std::vector<std::string> NativeArguments(const std::string& command_line);

#endif  // LUMO_SHARED_FIND_PROGRAM_H_
