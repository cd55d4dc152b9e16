// printf-style text of any length, for the tools' texts with holes (%s, %d, %lu, %zu): no fixed
// buffer cuts a long path or name short.
#ifndef LUMO_BASE_FORMATTED_H_
#define LUMO_BASE_FORMATTED_H_

#include <string>

std::string Formatted(const char* format, ...);

#endif  // LUMO_BASE_FORMATTED_H_
