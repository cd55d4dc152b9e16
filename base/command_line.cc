/*
 * Turns a Windows command line into an argument vector and back. SplitCommandLine reads the
 * program name by a simpler rule than the arguments after it, and JoinCommandLine follows both
 * rules when it quotes. ProgramNameEnd repeats the program name's scan, so the two must change
 * together.
 */
#include "base/command_line.h"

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
        size_t slashes = 0;
        while (i < n && line[i] == '\\') ++slashes, ++i;
        // Backslashes pair up only before a quote: three give one backslash and a literal quote.
        // After an even run the quote stays unread, and the next pass handles it.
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
    args.push_back(arg);
  }
  return args;
}

size_t ProgramNameEnd(const std::string& line) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  bool quoted = false;
  for (; i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t')); ++i)
    if (line[i] == '"') quoted = !quoted;
  return i;
}

std::string JoinCommandLine(const std::vector<std::string>& args) {
  std::string line;
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    if (k) line += ' ';
    // An empty argument needs its quotes, or the splitter would see only blanks and drop it.
    const bool plain = !arg.empty() && arg.find_first_of(" \t\"") == std::string::npos;
    if (plain) {
      line += arg;
      continue;
    }
    if (k == 0) {  // the program name takes no escapes
      line += '"' + arg + '"';
      continue;
    }
    line += '"';
    size_t slashes = 0;
    for (char c : arg) {
      if (c == '\\') {
        ++slashes;
        continue;
      }
      if (c == '"') {
        // One backslash before a quote becomes three, which the splitter halves to one plus a
        // literal quote.
        line.append(slashes * 2 + 1, '\\');
      } else {
        line.append(slashes, '\\');
      }
      slashes = 0;
      line += c;
    }
    // The closing quote comes next, so a trailing run is doubled to keep that quote from reading
    // as literal.
    line.append(slashes * 2, '\\');
    line += '"';
  }
  return line;
}
