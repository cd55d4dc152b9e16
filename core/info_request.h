// --help and --version, which any user of a command-line program types: a command line whose
// first argument is exactly one of them is answered with the program's usage or version, and
// the program then does nothing else. The host never passes either.
#ifndef LUMO_CORE_INFO_REQUEST_H_
#define LUMO_CORE_INFO_REQUEST_H_

#include <string>

namespace info {

enum class Request { kNone, kHelp, kVersion };

// What the command line (the program's name first) asks for.
Request RequestOf(const std::string& command_line);

// The text that answers it: the usage (GBK) as given, or "program version".
std::string Answer(Request request, const std::string& program, const std::string& usage);

// Answers this process's command line when it asks for --help or --version (on the console
// the program was started from, else in a box titled with the program's name) and says
// whether it did: the caller then ends with status 0, having touched nothing.
bool Answered(const char* program, const char* usage);

}  // namespace info

#endif  // LUMO_CORE_INFO_REQUEST_H_
