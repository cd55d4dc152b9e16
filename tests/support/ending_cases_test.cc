// Every tool's table of endings against the cases written once in ending_cases.cc: the status
// line, the text of the box or the console line, and the run log's record, exactly.
#include "tests/support/ending_cases.h"

#include <gtest/gtest.h>

#include "console/console_endings.h"
#include "platform/host.h"
#include "stcprog/stc_endings.h"
#include "voiceprog/voice_endings.h"

namespace {

// A line that lists no serial ports: the port help then says there is none.
class NoPorts : public SerialLine {
 public:
  bool Open(const std::string&, const LineSettings&) override { return false; }
  bool SetReadTimeout(unsigned) override { return true; }
  void Reconfigure(const LineSettings&) override {}
  bool Read(unsigned char*, size_t) override { return true; }
  bool Write(const unsigned char*, size_t) override { return true; }
  void Purge() override {}
  void SetRts(bool) override {}
  void SetDtr(bool) override {}
  void Close() override {}
};

ending::Shown ShownBy(const std::string& tool, const ending::Ending& e) {
  const NoPorts line;
  if (tool == "stcprog") return stcprog::ShownFor(e, line);
  if (tool == "voiceprog") return voiceprog::ShownFor(e, line);
  return console::ShownFor(e);
}

// What the pupil reads, in UTF-8: the tools' own pieces from GBK, the rest as it came.
std::string Utf8Of(const ending::Text& text) {
  std::string utf8;
  for (const ending::Text::Piece& piece : text.pieces)
    utf8 += piece.own ? host::GbkToUtf8(piece.bytes) : piece.bytes;
  return utf8;
}

std::string Utf8Of(const char* gbk) { return gbk ? host::GbkToUtf8(gbk) : "(stays)"; }

TEST(EndingTables, EveryCaseShowsAsWritten) {
  const std::string tool_folder = "C:\\Tools\\";
  const std::string report = "main.c:5: error: 'wait_time' undeclared\n";
  const std::string no_ports = u8"\n没有找到任何串口";
  for (const endings::Case& c : endings::Cases()) {
    // What the steps printed: nothing when the failed step printed nothing.
    const std::string printed = c.printed ? report : "";
    const ending::Ending e = endings::EndingOf(c, tool_folder, printed);
    SCOPED_TRACE(std::string(c.tool) + ": " + ending::Describe(e));
    const ending::Shown shown = ShownBy(c.tool, e);
    EXPECT_EQ(Utf8Of(shown.status), c.status_line ? c.status_line : "(stays)");
    EXPECT_EQ(Utf8Of(shown.status_after), c.status_after ? c.status_after : "(stays)");
    EXPECT_EQ(Utf8Of(shown.text),
              endings::Expand(c.text, e.path, printed, no_ports, host::LongestPath()));
    // No failure may read as a success to a host that looks for the word.
    for (const std::string& shown_text :
         {Utf8Of(shown.text), Utf8Of(shown.status), Utf8Of(shown.status_after)})
      EXPECT_EQ(shown_text.find(u8"成功"), std::string::npos) << shown_text;
    const std::string logged = endings::Expand(c.logged, e.path, printed, "", host::LongestPath());
    EXPECT_NE(ending::Describe(e).find(logged), std::string::npos) << logged;
  }
}

}  // namespace
