// Which encoding a user program's file is in, and its text in GBK; with the three text rules
// the decision rests on: GBK's byte structure, UTF-8's sequences and the preprocessor's lines.
#include "core/source_text.h"

#include <gtest/gtest.h>

#include <string>

#include "base/utf8.h"
#include "core/gbk.h"
#include "core/lines.h"
#include "platform/host.h"

namespace {

TEST(IsGbk, SingleBytesAndPairs) {
  const struct {
    std::string text;
    bool gbk;
  } cases[] = {
      {"", true},
      {"int a;\r\n", true},
      {"\xC4\xE3\xBA\xC3", true},          // ni hao
      {"\x81\x40\xFE\xFE\xA1\x80", true},  // the corners of the lead and trail ranges
      {"\x80", false},                     // the euro sign of code page 936, no GBK
      {"\xFF", false},
      {"a\xC4", false},  // a lead byte without its trail at the end
      {"\xC4\x3F", false},
      {"\xC4\x7F", false},
      {"\xC4\xFF", false},
      {"\xC4\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(IsGbk(c.text), c.gbk);
  }
}

TEST(SurveyUtf8, CountsWellFormedAndIllFormedSequences) {
  const Utf8Survey ascii = SurveyUtf8("int a;");
  EXPECT_EQ(ascii.sequences, 0u);
  EXPECT_EQ(ascii.ill_formed, 0u);
  EXPECT_EQ(ascii.first_ill_formed, std::string::npos);
  // ni (3 bytes), U+FFFD written out, then an overlong form (two ill-formed bytes, as the
  // decoder takes them), a lone continuation byte and a sequence cut off by the end.
  const Utf8Survey mixed = SurveyUtf8(
      "\xE4\xBD\xA0\xEF\xBF\xBD"
      "ab\xC0\x80\xBF\xE4\xBD");
  EXPECT_EQ(mixed.sequences, 2u);
  EXPECT_EQ(mixed.ill_formed, 4u);
  EXPECT_EQ(mixed.first_ill_formed, 8u);
  EXPECT_EQ(mixed.ill_formed, DecodeUtf8("\xC0\x80\xBF\xE4\xBD").size());
}

TEST(LineOf, CountsLineEndsAsThePreprocessor) {
  const std::string text = "a\nb\r\nc\rd\r";
  const int lines[] = {1, 1, 2, 2, 2, 3, 3, 4, 4, 5};  // position 0 to the end
  for (size_t at = 0; at <= text.size(); ++at) {
    SCOPED_TRACE(at);
    EXPECT_EQ(LineOf(text, at), lines[at]);
  }
  EXPECT_EQ(LineEnds(text.data(), text.data() + 4, '\n'), 1u);  // the CR's LF comes after
  EXPECT_EQ(LineEnds(text.data(), text.data() + 4, 'x'), 2u);
  EXPECT_EQ(LineEnds(text.data(), text.data() + 4, -1), 2u);
}

// A Chinese program as a pupil might have saved it: a comment, a marker text, CR LF lines.
const std::string kProgram =
    u8"// 小明的温度计：显示温度\r\n#include \"STC8HX.h\"\r\n"
    u8"void setup() { show_font16(\"你好，世界\"); }\r\n";

TEST(DecodeUserProgram, Utf8IsConverted) {
  const SourceText utf8 = DecodeUserProgram(kProgram);
  EXPECT_EQ(utf8.encoding, SourceEncoding::kUtf8);
  EXPECT_FALSE(utf8.bom);
  EXPECT_EQ(utf8.first_bad_line, 0);
  EXPECT_EQ(utf8.gbk, host::Utf8ToGbk(kProgram));
  // A UTF-8 text that is also valid GBK (ni hao's six bytes read as three GBK characters)
  // stays UTF-8.
  ASSERT_TRUE(IsGbk(u8"你好"));
  const SourceText both = DecodeUserProgram(u8"// 你好\n");
  EXPECT_EQ(both.encoding, SourceEncoding::kUtf8);
  EXPECT_EQ(both.gbk, "// \xC4\xE3\xBA\xC3\n");
}

TEST(DecodeUserProgram, GbkIsTakenAsItIs) {
  const std::string gbk = host::Utf8ToGbk(kProgram);
  const SourceText text = DecodeUserProgram(gbk);
  EXPECT_EQ(text.encoding, SourceEncoding::kGbk);
  EXPECT_EQ(text.first_bad_line, 0);
  EXPECT_EQ(text.gbk, gbk);
  // A zero byte is one byte of the text like any other: it stays, and so does all after it.
  const std::string with_zero = gbk + std::string(1, '\0') + gbk;
  EXPECT_EQ(DecodeUserProgram(with_zero).encoding, SourceEncoding::kGbk);
  EXPECT_EQ(DecodeUserProgram(with_zero).gbk, with_zero);
  EXPECT_EQ(DecodeUserProgram(std::string("int a;\0\xE4\xBD\xA0", 10)).gbk,
            std::string("int a;\0\xC4\xE3", 9));
}

// Notepad's "Unicode" and "Unicode big endian": UTF-16 as the byte-order mark says, a
// character outside the basic plane (a surrogate pair) and one without its pair each one '?'
// (GBK holds neither), a last odd byte a '?' too; the file is UTF-16 whatever its bytes.
TEST(DecodeUserProgram, Utf16AsItsMarkSays) {
  // "你好\n" and U+1F600, then a lone high surrogate.
  const std::string little = std::string(
      "\xFF\xFE\x60\x4F\x7D\x59\x0A\x00\x3D\xD8\x00\xDE"
      "\x3D\xD8",
      14);
  const std::string big = std::string(
      "\xFE\xFF\x4F\x60\x59\x7D\x00\x0A\xD8\x3D\xDE\x00"
      "\xD8\x3D",
      14);
  for (const std::string& bytes : {little, big}) {
    const SourceText text = DecodeUserProgram(bytes);
    EXPECT_TRUE(text.utf16);
    EXPECT_EQ(text.encoding, SourceEncoding::kUtf8);
    EXPECT_EQ(text.gbk, "\xC4\xE3\xBA\xC3\n??");
  }
  EXPECT_EQ(DecodeUserProgram(std::string("\xFF\xFE\x41\x00\x42", 5)).gbk, "A?");
  // A program that only begins with those bytes in another sense is no UTF-16 file.
  EXPECT_FALSE(DecodeUserProgram("int x;").utf16);
}

// A UTF-8 program with bytes that are not UTF-8 stays UTF-8: each bad sequence becomes '?',
// and the line of the first is known.
TEST(DecodeUserProgram, Utf8WithBadBytes) {
  const struct {
    const char* what;
    std::string bytes;
    int first_bad_line;
  } cases[] = {
      {"a stray 0xFF on line 3", kProgram.substr(0, 59) + "\xFF" + kProgram.substr(59), 3},
      {"a lone CR counts as a line end", u8"// 你好\rb\r\xFF\n", 3},
      {"GBK with more UTF-8 sequences than bad ones",
       u8"// 你好世界\n" + host::Utf8ToGbk(u8"// 你\n"), 2},
      {"no GBK either: 0x80 alone", host::Utf8ToGbk(u8"// 你好\n") + "\x80", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SourceText text = DecodeUserProgram(c.bytes);
    EXPECT_EQ(text.encoding, SourceEncoding::kUtf8);
    EXPECT_EQ(text.first_bad_line, c.first_bad_line);
    EXPECT_EQ(text.gbk, host::Utf8ToGbk(c.bytes));
  }
  const SourceText stray = DecodeUserProgram(cases[0].bytes);
  EXPECT_NE(stray.gbk.find("\r\n?void setup"), std::string::npos) << stray.gbk;
}

// The byte-order mark Notepad writes is dropped, and says the text is UTF-8.
TEST(DecodeUserProgram, Utf8MarkIsDropped) {
  const SourceText text = DecodeUserProgram("\xEF\xBB\xBF" + kProgram);
  EXPECT_TRUE(text.bom);
  EXPECT_EQ(text.encoding, SourceEncoding::kUtf8);
  EXPECT_EQ(text.gbk, host::Utf8ToGbk(kProgram));
  // Bytes after the mark that would pass for GBK are UTF-8 with bad bytes.
  const SourceText marked_gbk = DecodeUserProgram("\xEF\xBB\xBF" + host::Utf8ToGbk(kProgram));
  EXPECT_EQ(marked_gbk.encoding, SourceEncoding::kUtf8);
  EXPECT_EQ(marked_gbk.first_bad_line, 1);
  EXPECT_FALSE(DecodeUserProgram(kProgram.substr(1)).bom);
}

}  // namespace
