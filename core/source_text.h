// The user program's file as GBK text: which encoding the bytes are in, and the text in GBK.
#ifndef LUMO_CORE_SOURCE_TEXT_H_
#define LUMO_CORE_SOURCE_TEXT_H_

#include <string>

// The encoding a user program was found in. The host writes UTF-8; a file saved in the
// system's code page (Notepad's "ANSI" on a Chinese Windows) is GBK.
enum class SourceEncoding { kUtf8, kGbk };

struct SourceText {
  std::string gbk;  // the program's text in GBK
  SourceEncoding encoding = SourceEncoding::kUtf8;
  bool utf16 = false;      // the file was UTF-16, as its byte-order mark said
  bool bom = false;        // a UTF-8 byte-order mark stood at the start and was dropped
  int first_bad_line = 0;  // UTF-8: the line of the first byte that is not UTF-8; 0 when none
};

// The program's text from the file's bytes, in these steps:
// 1. a UTF-16 byte-order mark (FF FE little-endian, FE FF big-endian): the text is converted
//    from UTF-16 to UTF-8, and is UTF-8;
// 2. a UTF-8 byte-order mark (EF BB BF) is dropped, and the text is UTF-8;
// 3. unless a mark said so, the text is UTF-8 when it is valid UTF-8; when it is not, but is
//    GBK throughout and holds no more well-formed multi-byte UTF-8 sequences than ill-formed
//    ones, it is GBK; otherwise it is UTF-8 with bad bytes;
// 4. UTF-8 is converted to GBK (host::Utf8ToGbk: a bad sequence becomes one '?'); GBK is
//    taken as it is.
// Every byte counts: zero bytes stay where they are (the compiler reports them there), and
// nothing after them is lost.
SourceText DecodeUserProgram(std::string bytes);

#endif  // LUMO_CORE_SOURCE_TEXT_H_
