// Program lookup for the Linux platform files: the tools name programs the Windows way
// ("bin\\gcc.exe", "sdcc"), and the Linux side finds the file to start.
#ifndef LUMO_SHARED_FIND_PROGRAM_H_
#define LUMO_SHARED_FIND_PROGRAM_H_

#include <string>

// The program as a path to start, or empty text when there is none: a name with a slash is
// taken as it stands, any other is looked up in PATH. A name ending in ".exe" is also found
// without that ending.
std::string FindProgram(const std::string& name);

#endif  // LUMO_SHARED_FIND_PROGRAM_H_
