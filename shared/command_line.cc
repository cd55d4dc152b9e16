/*
 * Splits a command line by the Windows rules in one pass from left to right, the program name
 * first and then the arguments, whose backslashes and quotes have rules of their own.
 */
#include "command_line.h"

std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> args;
  size_t i = 0;
  const size_t n = line.size();
  auto blank = [&](size_t at) { return line[at] == ' ' || line[at] == '\t'; };

  // The program name: quotes group, nothing is escaped.
  while (i < n && blank(i)) ++i;
  if (i >= n) return args;
  std::string program;
  bool quoted = false;
  for (; i < n && (quoted || !blank(i)); ++i) {
    if (line[i] == '"') {
      quoted = !quoted;
    } else {
      program += line[i];
    }
  }
  args.push_back(program);

  for (;;) {
    while (i < n && blank(i)) ++i;
    if (i >= n) break;
    std::string arg;
    quoted = false;
    while (i < n && (quoted || !blank(i))) {
      if (line[i] == '\\') {
        // Backslashes count as escapes only before a quote: three and a quote give one backslash
        // and a literal quote, two and a quote give one backslash and a quote that groups.
        size_t slashes = 0;
        while (i < n && line[i] == '\\') ++slashes, ++i;
        if (i < n && line[i] == '"') {
          arg.append(slashes / 2, '\\');
          if (slashes % 2) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(slashes, '\\');
        }
      } else if (line[i] == '"') {
        if (quoted && i + 1 < n && line[i + 1] == '"') {
          arg += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += line[i++];
      }
    }
    // Pushed even when empty, so "" stays an argument.
    args.push_back(arg);
  }
  return args;
}
