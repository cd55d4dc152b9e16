// Line ends as the C preprocessor counts them: CR LF, LF, and a CR on its own each end one
// line. The compilers' messages name lines so counted.
#ifndef LUMO_CORE_LINES_H_
#define LUMO_CORE_LINES_H_

#include <cstddef>
#include <string>

// The line ends that the bytes [begin, end) complete. next is the byte after end, or -1 at the
// end of the text: a CR last in the range ends its line only when next is not an LF (the LF
// completes that line end).
size_t LineEnds(const char* begin, const char* end, int next);

// The line, counted from 1, of the byte at position (the text's end counts as a byte): a byte of
// a CR LF pair belongs to the line that the pair ends.
int LineOf(const std::string& text, size_t position);

#endif  // LUMO_CORE_LINES_H_
