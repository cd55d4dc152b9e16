// lumoprep on both platforms: the same input gives the same bytes, and the arrays carry the
// records of the generated font files.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "fixtures.h"
#include "platform/host.h"

namespace {

using e2e::Family;
using e2e::Outcome;
using e2e::Platform;
using e2e::ToolFolder;

// A program the host might write: every marker family, repeats, the five GBK zones.
std::string Typical(const Family& p) {
  const std::string m = p.marker;
  return std::string("// ") + u8"演示程序\n" + p.header + "\n#include <stdint.h>\n" +
         "HardwareSerial Serial1; // FreeRTOS CH57X_BLEInit\n" + p.main_line + "\n" + "  " + m +
         u8"12(\"你好\");\n  " + m + u8"16(\"你好，世界\");\n  " + m + u8"16(\"你好，世界\");\n  " +
         m + u8"24(\"〇丂郺\");\n  " + m + u8"32(\"校\");\n" +
         u8"  BadgeDisplay_hzs(\"徽章\");\n  " + m + u8"12(\"\");\n}\n";
}

// Input no host should write, but that must still come out the same on both platforms.
std::string Awkward(const Family& p) {
  const std::string m = p.marker;
  return std::string(u8"\uFEFF// 😀 À \uE000 ") +
         "\xC0\x80\xE4\xBD\xED\xA0\x80\xF4\x90\x80\x80\r\n" + p.header + "\r\n" + p.main_line +
         "\r\n  " + m + u8"16(\"a你\");\r\n  " + m +
         u8"12(\"未闭合);\r\n  BadgeDisplay_hzs(\"\xE4\xBD\");\r\n}\r\n\xE4\x41";
}

// Notepad's UTF-8 with its byte-order mark, and marker texts of 62, 63 and 249 characters.
std::string LongTexts(const Family& p) {
  std::string ni62, ni249;
  for (int i = 0; i < 62; ++i) ni62 += u8"你";
  for (int i = 0; i < 249; ++i) ni249 += u8"好";
  const std::string m = p.marker;
  return "\xEF\xBB\xBF" + std::string(p.header) + "\r\n" + p.main_line + "\r\n  " + m + "16(\"" +
         ni62 + "\");\r\n  " + m + "16(\"" + ni62 + u8"好\");\r\n  " + m + "32(\"" + ni249 +
         "\");\r\n}\r\n";
}

// Notepad's "Unicode" (UTF-16 little-endian with its mark) of the typical program, with a
// zero byte in a comment: every byte of it counts.
std::string Utf16WithAZero(const std::string& utf8) {
  std::string utf16 = "\xFF\xFE";
  for (char32_t c : DecodeUtf8(std::string("// \0 zero\n", 11) + utf8)) {
    const auto unit = [&](char32_t u) {
      utf16 += static_cast<char>(u & 0xFF);
      utf16 += static_cast<char>(u >> 8);
    };
    if (c >= 0x10000) {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit(c);
    }
  }
  return utf16;
}

std::string NoHeaderNoMain(const Family& p) {
  const std::string m = p.marker;
  return "#include <other.h>\nvoid loop() { " + m + u8"16(\"你好\"); " + m +
         u8"32(\"好\"); BadgeDisplay_hzs(\"你\"); }\n";
}

// 200 markers in a program of about 300 KB.
std::string Large(const Family& p) {
  const std::string m = p.marker;
  std::string text = std::string(p.header) + "\n" + p.main_line + "\n";
  const char* words[] = {u8"春", u8"夏", u8"秋", u8"冬", u8"东南西北", u8"上下左右"};
  for (int i = 0; i < 200; ++i) {
    text += "  " + m + std::to_string(i % 2 ? 16 : 12) + "(\"" + words[i % 6] + std::to_string(i) +
            "\");\n";
    text += "  // " + std::string(1400, 'x') + "\n";
  }
  return text + "}\n";
}

// Random programs made of the pieces that the stage reacts to, in random order.
std::string Random(const Family& p, std::mt19937* random) {
  const std::string m = p.marker;
  const std::vector<std::string> pieces = {p.header,
                                           "\n",
                                           "#include <a.h>",
                                           "int main",
                                           "void setup",
                                           " ",
                                           "\"",
                                           "\r\n",
                                           m + "12(\"",
                                           m + "16(\"",
                                           m + "24(\"",
                                           m + "32(\"",
                                           "BadgeDisplay_hzs(\"",
                                           "\");",
                                           u8"你",
                                           u8"好",
                                           u8"，",
                                           u8"〇",
                                           u8"丂",
                                           u8"郺",
                                           u8"😀",
                                           "ab",
                                           "\xE4",
                                           "\xBD\xA0",
                                           "HardwareSerial",
                                           "FreeRTOS",
                                           "CH57X_BLEInit",
                                           "STC8HX.h",
                                           "CH32V103.h",
                                           "CH57x_common.h"};
  std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(1, 120);
  std::string text;
  for (int i = length(*random); i > 0; --i) text += pieces[pick(*random)];
  return text;
}

struct RunResult {
  Outcome outcome;
  std::string program;
};

// Writes the user program fresh, as the host does before every run, and prepares it.
RunResult Prepare(const ToolFolder& folder, const Family& p, const std::string& utf8) {
  folder.Write(p.user_program, utf8);
  std::string path = p.user_program;
  for (char& c : path)
    if (c == '/') c = '\\';
  RunResult result{folder.RunProgram("lumoprep", {p.profile, path}), ""};
  result.outcome.output = e2e::WithoutCarriageReturns(result.outcome.output);
  result.program = folder.Read(p.user_program);
  return result;
}

// The platform's lumoprep against the Linux one.
class LumoprepAgainstLinux : public ::testing::TestWithParam<Platform> {};

TEST_P(LumoprepAgainstLinux, WritesTheSameBytes) {
  std::mt19937 random(20261221);
  const ToolFolder linux_folder(Platform::kLinux), windows_folder(GetParam());
  for (const Family* family : e2e::kFamilies) {
    const Family& p = *family;
    std::vector<std::pair<std::string, std::string>> inputs = {
        {"typical", Typical(p)},
        {"awkward", Awkward(p)},
        {"no header", NoHeaderNoMain(p)},
        {"large", Large(p)},
        {"saved as GBK", host::Utf8ToGbk(Typical(p))},
        {"a byte-order mark and long texts", LongTexts(p)},
        {"UTF-16 with a zero byte", Utf16WithAZero(Typical(p))}};
    for (int i = 0; i < 8; ++i)
      inputs.push_back({"random " + std::to_string(i), Random(p, &random)});
    for (const auto& [what, utf8] : inputs) {
      SCOPED_TRACE(std::string(p.profile) + ", " + what);
      const RunResult linux_run = Prepare(linux_folder, p, utf8);
      const RunResult windows_run = Prepare(windows_folder, p, utf8);
      ASSERT_EQ(linux_run.outcome.status, 0) << linux_run.outcome.output;
      ASSERT_EQ(windows_run.outcome.status, 0) << windows_run.outcome.output;
      EXPECT_EQ(linux_run.outcome.output, windows_run.outcome.output);
      EXPECT_TRUE(linux_run.program == windows_run.program)
          << "outputs differ; sizes " << linux_run.program.size() << " and "
          << windows_run.program.size();
    }
  }
}

class Lumoprep : public ::testing::TestWithParam<Platform> {};

TEST_P(Lumoprep, ArraysCarryTheRecordsOfTheShippedFonts) {
  const ToolFolder folder(GetParam());
  const RunResult run = Prepare(folder, e2e::kStc8, Typical(e2e::kStc8));
  ASSERT_EQ(run.outcome.status, 0) << run.outcome.output;
  EXPECT_NE(run.program.find("show_font12(2,hz12_C4E3BAC3);"), std::string::npos);
  EXPECT_NE(run.program.find("show_font16(5,hz16_C4E3BAC3A3ACCAC0BDE7);\n"
                             "  show_font16(5,hz16_C4E3BAC3A3ACCAC0BDE7);"),
            std::string::npos);
  EXPECT_EQ(run.program.find("#define _STC8\n"), 0u);

  // The record of ni at 16 px is drawn, and the array holds exactly the file's bytes.
  const std::string ziku = folder.Read("ziku3.bin");
  const std::string ni16 = ziku.substr(1230046, 32);
  EXPECT_NE(ni16, std::string(32, '\0'));
  EXPECT_NE(run.program.find("code unsigned char hz16_C4E3BAC3A3ACCAC0BDE7[160]={"),
            std::string::npos);
  const std::string array = e2e::GlyphArray(run.program, "hz16_C4E3BAC3A3ACCAC0BDE7");
  ASSERT_EQ(array.size(), 160u);
  EXPECT_EQ(array.substr(0, 32), ni16);
  EXPECT_EQ(array.substr(64, 32), ziku.substr(1140926, 32));  // the full-width comma
}

TEST_P(Lumoprep, FeatureWordPositions) {
  const ToolFolder folder(GetParam());
  const RunResult ch32 =
      Prepare(folder, e2e::kCh32, u8"// 你\nFreeRTOS; int main(){ draw_hanzi_16(\"好\"); }");
  EXPECT_EQ(ch32.outcome.output, "HardwareSerial -1\nFreeRTOS 6\n");
  const RunResult ch57 = Prepare(folder, e2e::kCh57, "void f(){ CH57X_BLEInit(); }");
  EXPECT_EQ(ch57.outcome.output, "CH57X_BLEInit 10\n");
  EXPECT_EQ(Prepare(folder, e2e::kStc8, "HardwareSerial").outcome.output, "");
}

TEST_P(Lumoprep, BadArgumentsAndMissingFile) {
  ToolFolder folder(GetParam());
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"stc8"}, {"avr", "main.c"}, {"stc8", "a", "b"}}) {
    const Outcome outcome = folder.RunProgram("lumoprep", args);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.output.find("usage: lumoprep stc8|voice|ch32v103|ch57x FILE"),
              std::string::npos);
  }
  // A file name beyond ASCII: the system's code page on the console, UTF-8 in the run log.
  const Outcome missing = folder.RunProgram("lumoprep", {"voice", u8"asr-mcu\\café.c"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.output.find("cannot read"), std::string::npos);
  // The run log has one block a run, each ending with the run's exit status; the last one tells
  // why the file was not prepared, in the words the console showed.
  const std::string log = folder.Read("logs/lumoprep.log");
  size_t blocks = 0;
  for (size_t at = log.find("==== lumoprep "); at != std::string::npos;
       at = log.find("==== lumoprep ", at + 1))
    ++blocks;
  EXPECT_EQ(blocks, 5u) << log;
  const std::string last = log.substr(log.rfind("==== lumoprep "));
  EXPECT_NE(last.find("the program could not be read"), std::string::npos) << last;
  EXPECT_NE(last.find(u8"| lumoprep: cannot read asr-mcu\\café.c\n"), std::string::npos) << last;
  EXPECT_EQ(last.substr(last.size() - 15), "exit status 1\n\n") << last;
  size_t usage_ends = 0;
  for (size_t at = log.find("exit status 2\n\n"); at != std::string::npos;
       at = log.find("exit status 2\n\n", at + 1))
    ++usage_ends;
  EXPECT_EQ(usage_ends, 4u) << log;
}

// A program saved as GBK is prepared as the same program in UTF-8 is, a UTF-8 one with a
// stray byte keeps the rest of its text; the run log says which it was.
TEST_P(Lumoprep, GbkAndBadUtf8AreToldInTheRunLog) {
  const ToolFolder folder(GetParam());
  const std::string utf8 = Typical(e2e::kStc8);
  const RunResult from_utf8 = Prepare(folder, e2e::kStc8, utf8);
  const RunResult from_gbk = Prepare(folder, e2e::kStc8, host::Utf8ToGbk(utf8));
  const size_t line3 = utf8.find("#include <stdint.h>");
  const RunResult stray =
      Prepare(folder, e2e::kStc8, utf8.substr(0, line3) + "\xFF" + utf8.substr(line3));
  for (const RunResult* run : {&from_utf8, &from_gbk, &stray})
    ASSERT_EQ(run->outcome.status, 0) << run->outcome.output;
  EXPECT_TRUE(from_gbk.program == from_utf8.program);
  EXPECT_NE(stray.program.find("\n?#include <stdint.h>\n"), std::string::npos);
  const std::string log = folder.Read("logs/lumoprep.log");
  const size_t gbk = log.find("GBK (not UTF-8), taken as it is");
  const size_t bad = log.find("not UTF-8 from line 3 on");
  EXPECT_NE(gbk, std::string::npos) << log;
  EXPECT_NE(bad, std::string::npos) << log;
  EXPECT_LT(gbk, bad);
}

TEST_P(Lumoprep, AFontFileThatCannotBeReadIsNamed) {
  const ToolFolder folder(GetParam());
  std::filesystem::remove(folder.path() / "ziku3.bin");
  const RunResult run = Prepare(folder, e2e::kVoice, e2e::kVoice.hello);
  EXPECT_EQ(run.outcome.status, 1);
  EXPECT_NE(run.outcome.output.find(
                "lumoprep: cannot read the font file ziku3.bin; asr-mcu\\main.c is not prepared"),
            std::string::npos)
      << run.outcome.output;
  // Not prepared: the file is the host's program as it was.
  EXPECT_EQ(run.program, e2e::kVoice.hello);
}

TEST(FontFiles, SizesRegionsAndEmptyCells) {
  ToolFolder folder(Platform::kLinux);
  const std::string hzk = folder.Read("hzk.bin");
  const std::string ziku = folder.Read("ziku3.bin");
  const std::string hzk32 = folder.Read("HZK32");
  EXPECT_EQ(hzk.size(), 529452u);
  EXPECT_EQ(ziku.size(), 3636302u);
  EXPECT_EQ(hzk32.size(), 1131008u);
  // The record of ni in every file and region is drawn.
  struct {
    const std::string& file;
    size_t offset, bytes;
  } const ni[] = {{hzk, 285120, 22},
                  {ziku, 677070, 24},
                  {ziku, 1230046, 32},
                  {ziku, 2263838, 72},
                  {hzk32, 429568, 128}};
  for (const auto& r : ni) EXPECT_NE(r.file.substr(r.offset, r.bytes), std::string(r.bytes, '\0'));
  // Nothing before the first region; the unused trail 0x7F of the GBK grid stays empty;
  // the last region ends with the file.
  EXPECT_EQ(ziku.substr(0, 605454), std::string(605454, '\0'));
  EXPECT_EQ(hzk.substr(22 * 0x3F, 22), std::string(22, '\0'));
  EXPECT_EQ(2048990u + 22046u * 72, ziku.size());
}

INSTANTIATE_TEST_SUITE_P(Platforms, Lumoprep, ::testing::ValuesIn(e2e::kPlatforms),
                         [](const auto& info) { return e2e::Name(info.param); });
INSTANTIATE_TEST_SUITE_P(Windows, LumoprepAgainstLinux, ::testing::Values(Platform::kWindows),
                         [](const auto& info) { return e2e::Name(info.param); });

}  // namespace
