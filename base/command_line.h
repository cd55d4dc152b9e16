// Splitting a Windows command line into arguments, by the rules of the Microsoft C runtime,
// for platforms that start programs with an argument vector.
#ifndef LUMO_BASE_COMMAND_LINE_H_
#define LUMO_BASE_COMMAND_LINE_H_

#include <string>
#include <vector>

// Blanks and tabs separate arguments outside quotes; 2n backslashes before a quote give n
// backslashes and the quote toggles quoting; 2n+1 give n and a literal quote; other
// backslashes are literal; "" inside quotes gives a literal quote. The program name (the
// first argument) ends at the first blank outside quotes and takes backslashes literally.
std::vector<std::string> SplitCommandLine(const std::string& command_line);

// Where the program name ends: the position after it, by the rule above.
size_t ProgramNameEnd(const std::string& command_line);

// The arguments as one command line: each quoted when it holds a blank, a tab or a quote, so
// that SplitCommandLine gives them back.
std::string JoinCommandLine(const std::vector<std::string>& args);

#endif  // LUMO_BASE_COMMAND_LINE_H_
