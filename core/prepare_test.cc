#include "core/prepare.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/ending_table.h"
#include "platform/host.h"
#include "tests/support/test_util.h"

namespace fs = std::filesystem;

namespace {

// Each test works in a scratch tool folder holding the synthetic fonts; the user program
// sits at the profile's own relative path, written in UTF-8 as the host writes it.
class Prepare : public ::testing::Test {
 protected:
  void SetUp() override { WriteFontFixtures(); }

  std::string Run(const TargetProfile& profile, const std::string& utf8,
                  PreparedProgram* prepared = nullptr) {
    const fs::path file = UserProgram(profile);
    fs::create_directories(file.parent_path());
    WriteFile(file, utf8);
    const PreparedProgram result = PrepareUserProgram(profile, profile.user_program);
    if (prepared) *prepared = result;
    EXPECT_TRUE(result.read);
    EXPECT_TRUE(result.written);
    return ReadFile(file);
  }

  static fs::path UserProgram(const TargetProfile& profile) {
    std::string relative = profile.user_program;
    for (char& c : relative)
      if (c == '\\') c = '/';
    return relative;
  }

  ScratchFolder folder_;
};

// The name of the array that the call with this count passes: what follows "<stem><count>,"
// up to the closing parenthesis.
std::string NameAfter(const std::string& out, const std::string& call_head) {
  const size_t at = out.find(call_head);
  if (at == std::string::npos) return std::string();
  const size_t from = at + call_head.size();
  return out.substr(from, out.find(')', from) - from);
}

size_t Count(const std::string& text, const std::string& word) {
  size_t n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

std::string Repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

const std::string kNiHao = "\xC4\xE3\xBA\xC3";  // GBK of the two characters below
const std::string kNiHao16Stc8 = "code unsigned char hz16_C4E3BAC3[64]={" +
                                 FixtureEntries(1230046, 32) + FixtureEntries(1198942, 32) + "};";
const std::string kNiHao16Riscv = "const uint8_t hz16_C4E3BAC3[64]={" +
                                  FixtureEntries(1230046, 32) + FixtureEntries(1198942, 32) + "};";

TEST_F(Prepare, Stc8CallRewrittenAndArrayAfterTheBoardHeader) {
  const std::string out = Run(kStc8Profile,
                              "#include \"STC8HX.h\"\nvoid setup() {\n"
                              u8"  show_font16(\"你好\");\n}\n");
  EXPECT_EQ(out, "#define _STC8\n#line 1\n#include \"STC8HX.h\"\n\n" + kNiHao16Stc8 +
                     "\n#line 2\nvoid setup() {\n  show_font16(2,hz16_C4E3BAC3);\n}\n");
}

TEST_F(Prepare, VoiceArrayGoesRightBeforeMain) {
  const std::string out =
      Run(kVoiceProfile, u8"#include \"a.h\"\nint main() { draw_hanzi_16(\"你好\"); }\n");
  EXPECT_EQ(out, "#include \"a.h\"\n\n" + kNiHao16Riscv +
                     "\n#line 2\nint main() { draw_hanzi_16(2,hz16_C4E3BAC3); }\n");
}

TEST_F(Prepare, ProgramsWithoutMarkersAreConvertedAndPrefixed) {
  EXPECT_EQ(Run(kStc8Profile, ""), "#define _STC8\n#line 1\n");
  EXPECT_EQ(Run(kCh57xProfile, ""), "");
  // (Kept out of the macro: its text names characters that GBK cannot hold.)
  const std::string unmappable = u8"// 你好 😀 À\nint main(){}\n";
  EXPECT_EQ(Run(kVoiceProfile, unmappable), "// " + kNiHao + " ? ?\nint main(){}\n");
  // Every byte counts, a zero byte too: the compiler reports it where it stands, and nothing
  // after it is lost.
  EXPECT_EQ(Run(kCh32v103Profile, std::string("int a;\0int b;", 13)),
            std::string("int a;\0int b;", 13));
}

TEST_F(Prepare, OneArrayPerTextAndFamily) {
  const std::string out = Run(kCh32v103Profile,
                              "#include \"CH32V103.h\"\nint main() {\n"
                              u8"  draw_hanzi_16(\"你好\"); draw_hanzi_16(\"你好\");\n"
                              u8"  draw_hanzi_12(\"你好\");\n}\n");
  const std::string array12 = "const uint8_t hz12_C4E3BAC3[48]={" + FixtureEntries(677070, 24) +
                              FixtureEntries(653742, 24) + "};";
  // Size 12 is processed first, so its array ends up below the one of size 16.
  EXPECT_EQ(out, "#include \"CH32V103.h\"\n\n" + kNiHao16Riscv + "\n#line 2\n\n" + array12 +
                     "\n#line 2\nint main() {\n"
                     "  draw_hanzi_16(2,hz16_C4E3BAC3); draw_hanzi_16(2,hz16_C4E3BAC3);\n"
                     "  draw_hanzi_12(2,hz12_C4E3BAC3);\n}\n");
}

TEST_F(Prepare, EmptyLiteralAndMarkerAtTheVeryStart) {
  EXPECT_EQ(Run(kStc8Profile, "#include <STC8HX.h>\nvoid f(){ show_font12(\"\"); }\n"),
            "#define _STC8\n#line 1\n#include <STC8HX.h>\n\ncode unsigned char hz12_[0]={};\n"
            "#line 2\nvoid f(){ show_font12(0,hz12_); }\n");
  // Position 0 ends the family at once; later calls of it stay as they are too.
  const std::string at_start = u8"draw_hanzi_16(\"你\"); int main(){ draw_hanzi_16(\"好\"); }";
  EXPECT_EQ(Run(kVoiceProfile, at_start),
            "draw_hanzi_16(\"\xC4\xE3\"); int main(){ draw_hanzi_16(\"\xBA\xC3\"); }");
}

TEST_F(Prepare, BadgeMarkersKeepWhatStandsBeforeTheFirstInclude) {
  const std::string out = Run(kStc8Profile,
                              "// badge\n#include <STC8HX.h>\n"
                              u8"void setup() { BadgeDisplay_hzs(\"你\"); }\n");
  EXPECT_EQ(out,
            "#define _STC8\n#line 1\n// badge\n#include <STC8HX.h>\n\n"
            "code unsigned char hz11_C4E3[22]={" +
                FixtureEntries(285120, 22) +
                "};\n#line 3\nvoid setup() { BadgeDisplay_hzs(1,hz11_C4E3); }\n");
  // Without the end anchor the array goes right before the first #include.
  const std::string no_anchor = Run(
      kCh57xProfile, u8"// x\n#include <CH57x_common.h>\nvoid f() { BadgeDisplay_hzs(\"你\"); }\n");
  EXPECT_EQ(
      no_anchor,
      "// x\n\nconst uint8_t hz11_C4E3[22]={" + FixtureEntries(285120, 22) +
          "};\n#line 2\n#include <CH57x_common.h>\nvoid f() { BadgeDisplay_hzs(1,hz11_C4E3); }\n");
}

TEST_F(Prepare, OrderOfSeveralArrays) {
  // A, B, C: three different texts. Header insertion stacks them C, B, A below the include
  // line; size 11 and main insertion line them up A, B, C before the main function.
  const std::string program =
      "#include \"STC8HX.h\"\nvoid setup() {\n"
      u8"  show_font12(\"甲\"); show_font12(\"乙\"); show_font12(\"丙\");\n"
      u8"  BadgeDisplay_hzs(\"甲\"); BadgeDisplay_hzs(\"乙\"); BadgeDisplay_hzs(\"丙\");\n}\n";
  const std::string out = Run(kStc8Profile, program);
  auto at = [&](const std::string& name) {
    const size_t p = out.find(name + "[");
    EXPECT_NE(p, std::string::npos) << name;
    return p;
  };
  // GBK: jia BCD7, yi D2D2, bing B1FB.
  EXPECT_LT(at("hz12_B1FB"), at("hz12_D2D2"));
  EXPECT_LT(at("hz12_D2D2"), at("hz12_BCD7"));
  EXPECT_LT(at("hz11_BCD7"), at("hz11_D2D2"));
  EXPECT_LT(at("hz11_D2D2"), at("hz11_B1FB"));
  EXPECT_LT(at("hz11_B1FB"), out.find("void setup"));
  EXPECT_LT(at("hz12_BCD7"), at("hz11_BCD7"));

  const std::string voice = Run(
      kVoiceProfile, u8"int x;\nint main() { draw_hanzi_24(\"甲\"); draw_hanzi_24(\"乙\"); }\n");
  EXPECT_LT(voice.find("hz24_BCD7["), voice.find("hz24_D2D2["));
  EXPECT_LT(voice.find("hz24_D2D2["), voice.find("int main"));
  EXPECT_EQ(voice.find("int x;\n"), 0u);
}

TEST_F(Prepare, NoFixedLimitsOnProgramOrMarkerLength) {
  // A marker text of 600 characters (1200 GBK bytes) and a program far above 300000 bytes.
  std::string text;
  for (int i = 0; i < 600; ++i) text += u8"好";
  const std::string padding(400000, ' ');
  const std::string out =
      Run(kCh57xProfile, "#include \"CH57x_common.h\"\n" + padding +
                             "int main(){ draw_hanzi_32(\"" + text + "\"); }" + padding + "// end");
  std::string hex;
  for (int i = 0; i < 600; ++i) hex += "BAC3";
  EXPECT_NE(out.find("draw_hanzi_32(600,hz32_" + hex + ");"), std::string::npos);
  EXPECT_NE(out.find("const uint8_t hz32_" + hex + "[76800]={"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 6), "// end");
}

TEST_F(Prepare, UnclosedStringEndsItsFamilyAndLeavesTheMarker) {
  const std::string out =
      Run(kVoiceProfile, u8"int main() { draw_hanzi_16(\"你好\"); draw_hanzi_12(\"你); }");
  EXPECT_NE(out.find("draw_hanzi_12(\"\xC4\xE3); }"), std::string::npos);
  EXPECT_NE(out.find("draw_hanzi_16(2,hz16_C4E3BAC3);"), std::string::npos);
  EXPECT_EQ(out.find("hz12_"), std::string::npos);
  // A quote on a later line does not close it: the string would swallow the code between
  // (and, family after family, the arrays inserted there).
  for (const char* line_end : {"\n", "\r\n", "\r"}) {
    SCOPED_TRACE(testing::PrintToString(line_end));
    const std::string program = std::string("#include \"CH32V103.h\"\nint main() {") +
                                u8" draw_hanzi_16(\"你);" + line_end + "  puts(\"x\");" + line_end +
                                u8" draw_hanzi_12(\"好\"); }";
    const std::string gbk = Run(kCh32v103Profile, program);
    EXPECT_NE(gbk.find(std::string("draw_hanzi_16(\"\xC4\xE3);") + line_end + "  puts(\"x\");"),
              std::string::npos);
    EXPECT_NE(gbk.find("draw_hanzi_12(1,hz12_BAC3);"), std::string::npos);
  }
}

TEST_F(Prepare, MissingBoardHeaderKeepsTheProgramWhole) {
  // The arrays go after the line of the first #include, or at the start without one.
  EXPECT_EQ(Run(kCh32v103Profile, u8"#include <other.h>\nint main(){ draw_hanzi_16(\"你好\"); }"),
            "#include <other.h>\n\n" + kNiHao16Riscv +
                "\n#line 2\nint main(){ draw_hanzi_16(2,hz16_C4E3BAC3); }");
  EXPECT_EQ(Run(kCh57xProfile, u8"int main(){ draw_hanzi_16(\"你好\"); }"),
            "\n" + kNiHao16Riscv + "\n#line 1\nint main(){ draw_hanzi_16(2,hz16_C4E3BAC3); }");
  EXPECT_EQ(Run(kCh57xProfile, u8"int main(){ draw_hanzi_16(\"你好\"); }\n#include <x.h>"),
            "int main(){ draw_hanzi_16(2,hz16_C4E3BAC3); }\n#include <x.h>\n" + kNiHao16Riscv +
                "\n#line 2\n");
}

TEST_F(Prepare, CrLfLinesWithHeaderInsertion) {
  EXPECT_EQ(
      Run(kStc8Profile, u8"#include \"STC8HX.h\"\r\nvoid setup(){show_font16(\"你好\");}\r\n"),
      "#define _STC8\n#line 1\n#include \"STC8HX.h\"\r\n" + kNiHao16Stc8 +
          "\n#line 1\n\nvoid setup(){show_font16(2,hz16_C4E3BAC3);}\r\n");
}

TEST_F(Prepare, FeatureWordPositionsInTheConvertedText) {
  PreparedProgram prepared;
  // Each character before the word counts its two GBK bytes; the positions are taken before
  // any marker is rewritten.
  Run(kCh32v103Profile,
      u8"#include \"CH32V103.h\"\n// 你好\nint main(){ draw_hanzi_16(\"你好\"); HardwareSerial s; "
      u8"}",
      &prepared);
  EXPECT_EQ(prepared.feature_positions[0], 65);
  EXPECT_EQ(prepared.feature_positions[1], -1);
  Run(kCh32v103Profile, "FreeRTOS x; HardwareSerial; FreeRTOS", &prepared);
  EXPECT_EQ(prepared.feature_positions[0], 12);
  EXPECT_EQ(prepared.feature_positions[1], 0);
  Run(kCh57xProfile, "int main(){ CH57X_BLEInit(); }", &prepared);
  EXPECT_EQ(prepared.feature_positions[0], 12);
  EXPECT_EQ(prepared.feature_positions[1], -1);
  Run(kStc8Profile, "HardwareSerial FreeRTOS", &prepared);
  EXPECT_EQ(prepared.feature_positions[0], -1);
}

TEST_F(Prepare, UnreadableProgramIsLeftAlone) {
  const PreparedProgram prepared = PrepareUserProgram(kVoiceProfile, "asr-mcu\\main.c");
  EXPECT_FALSE(prepared.read);
  EXPECT_FALSE(fs::exists("asr-mcu"));
}

// Each marker string holds the previous marker call, which is rewritten first, so every
// rewrite doubles the next string where array names spell out the whole text: twenty such
// lines would grow past gigabytes. The rewriting stops at the bound, the file keeps the last
// state below it, and the tools do not build it. Where long names are cut (the STC8 profile,
// for SDCC) the same program stays small.
TEST_F(Prepare, MarkerStringsHoldingMarkerCallsStopAtTheBound) {
  const struct {
    const TargetProfile& profile;
    const char* header;
    const char* marker;
    const char* nested;  // the marker's call pattern behind a letter that is no marker
    bool too_large;
  } cases[] = {
      {kCh32v103Profile, "CH32V103.h", "draw_hanzi_16", "zhanzi_16", true},
      {kStc8Profile, "STC8HX.h", "show_font16", "zfont16", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.profile.name);
    std::string body = "Q";
    std::string program = "#include \"" + std::string(c.header) + "\"\nint main() {\n";
    for (int k = 1; k <= 20; ++k) {
      if (k > 1)
        body = "A" + std::to_string(k) + " " + c.nested + "(\"" + body + "\" B" + std::to_string(k);
      program += std::string("  ") + c.marker + "(\"" + body + "\");\n";
    }
    program += "}\n";
    const fs::path file = UserProgram(c.profile);
    fs::create_directories(file.parent_path());
    WriteFile(file, program);
    const PreparedProgram prepared = PrepareUserProgram(c.profile, c.profile.user_program);
    EXPECT_TRUE(prepared.read);
    // Stopped on its way: the host's program stays as it was.
    EXPECT_EQ(prepared.written, !c.too_large);
    EXPECT_EQ(prepared.too_large, c.too_large);
    EXPECT_EQ(MustNotBuild(prepared), c.too_large);
    const uintmax_t size = fs::file_size(file);
    if (c.too_large) {
      EXPECT_EQ(ReadFile(file), program);
      EXPECT_EQ(PreparationEnding(c.profile, prepared).what, ending::What::kProgramTooLarge);
      EXPECT_NE(
          ending::Render({}, PreparationEnding(c.profile, prepared)).text.Joined().find("64 MB"),
          std::string::npos);
    } else {
      EXPECT_LT(size, 1000000u);
      EXPECT_EQ(ReadFile(file).find(std::string(c.marker) + "(\""), std::string::npos);
    }
  }
}

// A font file that a record must come from and cannot give it stops the preparation: the
// file keeps the host's program, and the program is not built.
TEST_F(Prepare, AFontFileThatCannotGiveARecordStopsThePreparation) {
  const std::string program =
      "#include \"STC8HX.h\"\n"
      u8"void setup() { BadgeDisplay_hzs(\"你\"); show_font12(\"好\"); show_font32(\"你\"); }\n";
  const struct {
    const char* what;
    const char* file;
    long long cut_to;  // -1: removed
    int markers;       // steps completed before the one that fails
  } cases[] = {
      {"hzk.bin missing", "hzk.bin", -1, 0},
      {"ziku3.bin missing", "ziku3.bin", -1, 1},
      {"HZK32 cut inside the record of ni", "HZK32", 429568 + 64, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFontFixtures();
    if (c.cut_to < 0) {
      fs::remove(c.file);
    } else {
      fs::resize_file(c.file, static_cast<uintmax_t>(c.cut_to));
    }
    const fs::path file = UserProgram(kStc8Profile);
    fs::create_directories(file.parent_path());
    WriteFile(file, program);
    const PreparedProgram prepared = PrepareUserProgram(kStc8Profile, kStc8Profile.user_program);
    EXPECT_FALSE(prepared.written);
    EXPECT_EQ(prepared.missing_font, c.file);
    EXPECT_EQ(prepared.markers, c.markers);
    EXPECT_TRUE(MustNotBuild(prepared));
    EXPECT_EQ(ending::Render({}, PreparationEnding(kStc8Profile, prepared)).text.Joined(),
              host::Utf8ToGbk(u8"找不到字库文件 " + std::string(c.file) +
                              u8"，汉字无法显示，没有编译。"));
    EXPECT_EQ(ReadFile(file), program);
  }
}

// Only the records that are read need their files: without any font file a program builds
// when it has no marker text, only empty ones, or only pairs without a record under the
// rule; and a file that is missing matters only to the sizes that use it.
TEST_F(Prepare, FontFilesAreNeededOnlyForTheRecordsRead) {
  for (const char* font : {"hzk.bin", "ziku3.bin", "HZK32"}) fs::remove(font);
  const std::string programs[] = {
      "#include \"STC8HX.h\"\nvoid setup() { show_font16(\"\"); BadgeDisplay_hzs(\"\"); }\n",
      "#include \"STC8HX.h\"\nvoid setup() { show_font12(\"AB\"); BadgeDisplay_hzs(\"ab\"); }\n",
      u8"// 你好\n#include \"STC8HX.h\"\nvoid setup() {}\n",
  };
  for (const std::string& program : programs) {
    SCOPED_TRACE(program);
    PreparedProgram prepared;
    Run(kStc8Profile, program, &prepared);
    EXPECT_EQ(prepared.missing_font, "");
    EXPECT_FALSE(MustNotBuild(prepared));
  }
  WriteFontFixtures();
  fs::remove("HZK32");
  fs::remove("hzk.bin");
  PreparedProgram prepared;
  EXPECT_EQ(Run(kVoiceProfile, u8"int main() { draw_hanzi_16(\"你好\"); }", &prepared),
            "\n" + kNiHao16Riscv + "\n#line 1\nint main() { draw_hanzi_16(2,hz16_C4E3BAC3); }");
  EXPECT_FALSE(MustNotBuild(prepared));
}

// SDCC takes array names of up to 255 characters. A longer name keeps the start of the text's
// digits and ends in a hash of the whole text, so that two texts never share an array; every
// name SDCC takes stays as it was, and GCC's names are never cut.
TEST_F(Prepare, LongMarkerTextsGetNamesTheCompilerTakes) {
  const std::string ni = u8"你", hao = u8"好";
  const std::string digits62 = Repeated("C4E3", 62), digits64 = Repeated("C4E3", 32);
  const std::string program =
      "#include \"STC8HX.h\"\nvoid setup() {\n"
      "  show_font16(\"" +
      Repeated(ni, 62) +
      "\");\n"
      "  show_font12(\"" +
      Repeated(ni, 62) +
      "a\");\n"
      "  show_font16(\"" +
      Repeated(ni, 63) +
      "\");\n"
      "  show_font24(\"" +
      Repeated(ni, 62) + hao +
      "\");\n"
      "  show_font24(\"" +
      Repeated(ni, 63) +
      "\");\n"
      "  show_font32(\"" +
      Repeated(ni, 249) +
      "\");\n"
      "  show_font16(\"" +
      Repeated(ni, 63) + "\");\n}\n";
  const std::string out = Run(kStc8Profile, program);
  EXPECT_EQ(NameAfter(out, "show_font16(62,"), "hz16_" + digits62);
  EXPECT_EQ(NameAfter(out, "show_font12(62,"), "hz12_" + digits62 + "61");  // 255 characters
  const std::string cut[] = {NameAfter(out, "show_font16(63,"), NameAfter(out, "show_font24(63,"),
                             out.substr(out.rfind("show_font24(63,") + 15, 150),
                             NameAfter(out, "show_font32(249,")};
  const char* prefixes[] = {"hz16_", "hz24_", "hz24_", "hz32_"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(cut[i]);
    ASSERT_EQ(cut[i].size(), 150u);
    EXPECT_EQ(cut[i].substr(0, 134), prefixes[i] + digits64 + "_");
    EXPECT_EQ(cut[i].find_first_not_of("0123456789ABCDEF", 134), std::string::npos);
    EXPECT_EQ(Count(out, cut[i] + "["), 1u);  // one array, after the header
  }
  // The two texts of 63 characters that differ in their last character only.
  EXPECT_NE(cut[1], cut[2]);
  // The same text gets the same name: both calls of the 16-pixel text pass one array.
  EXPECT_EQ(Count(out, "show_font16(63," + cut[0] + ");"), 2u);
  EXPECT_EQ(out.find("\""), out.find("\"STC8HX.h\""));  // every marker call rewritten

  const std::string riscv =
      Run(kCh57xProfile, u8"int main() { draw_hanzi_16(\"" + Repeated(ni, 63) + "\"); }");
  EXPECT_EQ(NameAfter(riscv, "draw_hanzi_16(63,"), "hz16_" + Repeated("C4E3", 63));
}

TEST_F(Prepare, Utf8ByteOrderMarkIsDropped) {
  const std::string program =
      u8"#include \"CH32V103.h\"\r\nint main() { draw_hanzi_16(\"你好\"); }\r\n";
  for (const TargetProfile* profile : {&kStc8Profile, &kCh32v103Profile}) {
    SCOPED_TRACE(profile->name);
    PreparedProgram with_mark, without;
    const std::string out = Run(*profile, "\xEF\xBB\xBF" + program, &with_mark);
    EXPECT_EQ(out, Run(*profile, program, &without));
    EXPECT_TRUE(with_mark.bom);
    EXPECT_FALSE(without.bom);
    EXPECT_EQ(with_mark.bytes_read, program.size() + 3);
  }
}

// A program saved in GBK (Notepad's "ANSI" on a Chinese Windows) is prepared as the same
// program in UTF-8 is; a UTF-8 program with a stray byte stays UTF-8, the byte becoming '?'.
TEST_F(Prepare, GbkProgramsAndUtf8ProgramsWithBadBytes) {
  const std::string utf8 =
      u8"// 小明的温度计：显示温度\r\n#include \"STC8HX.h\"\r\n"
      u8"void setup() { show_font16(\"你好\"); } // 完\r\n";
  PreparedProgram from_gbk, from_utf8;
  const std::string out = Run(kStc8Profile, host::Utf8ToGbk(utf8), &from_gbk);
  EXPECT_EQ(out, Run(kStc8Profile, utf8, &from_utf8));
  EXPECT_EQ(from_gbk.encoding, SourceEncoding::kGbk);
  EXPECT_EQ(from_utf8.encoding, SourceEncoding::kUtf8);
  EXPECT_NE(out.find("show_font16(2,hz16_C4E3BAC3);"), std::string::npos);

  const size_t line3 = utf8.find("void setup");
  PreparedProgram stray;
  const std::string with_stray =
      Run(kStc8Profile, utf8.substr(0, line3) + "\xFF" + utf8.substr(line3), &stray);
  EXPECT_EQ(stray.encoding, SourceEncoding::kUtf8);
  EXPECT_EQ(stray.first_bad_line, 3);
  EXPECT_NE(with_stray.find("\n?void setup() { show_font16(2,hz16_C4E3BAC3); }"),
            std::string::npos);
  EXPECT_EQ(from_utf8.first_bad_line, 0);
}

}  // namespace
