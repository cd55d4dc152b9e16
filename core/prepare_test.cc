#include "core/prepare.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

const std::string kNiHao = "\xC4\xE3\xBA\xC3";  // GBK of the two characters below
const std::string kNiHao16Stc8 = "code unsigned char hz16_C4E3BAC3[64]={" +
                                 FixtureEntries(1230046, 32) + FixtureEntries(1198942, 32) + "};";
const std::string kNiHao16Riscv = "const uint8_t hz16_C4E3BAC3[64]={" +
                                  FixtureEntries(1230046, 32) + FixtureEntries(1198942, 32) + "};";

TEST_F(Prepare, Stc8CallRewrittenAndArrayAfterTheBoardHeader) {
  const std::string out = Run(kStc8Profile,
                              "#include \"STC8HX.h\"\nvoid setup() {\n"
                              u8"  show_font16(\"你好\");\n}\n");
  EXPECT_EQ(out, "#define _STC8\n#include \"STC8HX.h\"\n\n" + kNiHao16Stc8 +
                     "\nvoid setup() {\n  show_font16(2,hz16_C4E3BAC3);\n}\n");
}

TEST_F(Prepare, VoiceArrayGoesRightBeforeMain) {
  const std::string out =
      Run(kVoiceProfile, u8"#include \"a.h\"\nint main() { draw_hanzi_16(\"你好\"); }\n");
  EXPECT_EQ(out, "#include \"a.h\"\n\n" + kNiHao16Riscv +
                     "\nint main() { draw_hanzi_16(2,hz16_C4E3BAC3); }\n");
}

TEST_F(Prepare, ProgramsWithoutMarkersAreConvertedAndPrefixed) {
  EXPECT_EQ(Run(kStc8Profile, ""), "#define _STC8\n");
  EXPECT_EQ(Run(kCh57xProfile, ""), "");
  // (Kept out of the macro: its text names characters that GBK cannot hold.)
  const std::string unmappable = u8"// 你好 😀 À\nint main(){}\n";
  EXPECT_EQ(Run(kVoiceProfile, unmappable), "// " + kNiHao + " ? ?\nint main(){}\n");
  // Everything after the first zero byte is dropped, as the host's text ends there.
  EXPECT_EQ(Run(kCh32v103Profile, std::string("int a;\0int b;", 13)), "int a;");
}

TEST_F(Prepare, OneArrayPerTextAndFamily) {
  const std::string out = Run(kCh32v103Profile,
                              "#include \"CH32V103.h\"\nint main() {\n"
                              u8"  draw_hanzi_16(\"你好\"); draw_hanzi_16(\"你好\");\n"
                              u8"  draw_hanzi_12(\"你好\");\n}\n");
  const std::string array12 = "const uint8_t hz12_C4E3BAC3[48]={" + FixtureEntries(677070, 24) +
                              FixtureEntries(653742, 24) + "};";
  // Size 12 is processed first, so its array ends up below the one of size 16.
  EXPECT_EQ(out, "#include \"CH32V103.h\"\n\n" + kNiHao16Riscv + "\n\n" + array12 +
                     "\nint main() {\n"
                     "  draw_hanzi_16(2,hz16_C4E3BAC3); draw_hanzi_16(2,hz16_C4E3BAC3);\n"
                     "  draw_hanzi_12(2,hz12_C4E3BAC3);\n}\n");
}

TEST_F(Prepare, EmptyLiteralAndMarkerAtTheVeryStart) {
  EXPECT_EQ(Run(kStc8Profile, "#include <STC8HX.h>\nvoid f(){ show_font12(\"\"); }\n"),
            "#define _STC8\n#include <STC8HX.h>\n\ncode unsigned char hz12_[0]={};\n"
            "void f(){ show_font12(0,hz12_); }\n");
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
            "#define _STC8\n// badge\n#include <STC8HX.h>\n\ncode unsigned char hz11_C4E3[22]={" +
                FixtureEntries(285120, 22) +
                "};\nvoid setup() { BadgeDisplay_hzs(1,hz11_C4E3); }\n");
  // Without the end anchor the array goes right before the first #include.
  const std::string no_anchor = Run(
      kCh57xProfile, u8"// x\n#include <CH57x_common.h>\nvoid f() { BadgeDisplay_hzs(\"你\"); }\n");
  EXPECT_EQ(no_anchor,
            "// x\n\nconst uint8_t hz11_C4E3[22]={" + FixtureEntries(285120, 22) +
                "};\n#include <CH57x_common.h>\nvoid f() { BadgeDisplay_hzs(1,hz11_C4E3); }\n");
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
  EXPECT_EQ(
      Run(kCh32v103Profile, u8"#include <other.h>\nint main(){ draw_hanzi_16(\"你好\"); }"),
      "#include <other.h>\n\n" + kNiHao16Riscv + "\nint main(){ draw_hanzi_16(2,hz16_C4E3BAC3); }");
  EXPECT_EQ(Run(kCh57xProfile, u8"int main(){ draw_hanzi_16(\"你好\"); }"),
            "\n" + kNiHao16Riscv + "\nint main(){ draw_hanzi_16(2,hz16_C4E3BAC3); }");
  EXPECT_EQ(
      Run(kCh57xProfile, u8"int main(){ draw_hanzi_16(\"你好\"); }\n#include <x.h>"),
      "int main(){ draw_hanzi_16(2,hz16_C4E3BAC3); }\n#include <x.h>\n" + kNiHao16Riscv + "\n");
}

TEST_F(Prepare, CrLfLinesWithHeaderInsertion) {
  EXPECT_EQ(
      Run(kStc8Profile, u8"#include \"STC8HX.h\"\r\nvoid setup(){show_font16(\"你好\");}\r\n"),
      "#define _STC8\n#include \"STC8HX.h\"\r\n" + kNiHao16Stc8 +
          "\n\nvoid setup(){show_font16(2,hz16_C4E3BAC3);}\r\n");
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
// rewrite doubles the next string: twenty such lines would grow past gigabytes. The rewriting
// stops at the bound, the file keeps the last state below it, and the tools do not build it.
TEST_F(Prepare, MarkerStringsHoldingMarkerCallsStopAtTheBound) {
  std::string body = "Q";
  std::string program = "#include \"STC8HX.h\"\nvoid setup() {\n";
  for (int k = 1; k <= 20; ++k) {
    if (k > 1) body = "A" + std::to_string(k) + " zfont16(\"" + body + "\" B" + std::to_string(k);
    program += "  show_font16(\"" + body + "\");\n";
  }
  program += "}\n";
  const fs::path file = UserProgram(kStc8Profile);
  fs::create_directories(file.parent_path());
  WriteFile(file, program);
  const PreparedProgram prepared = PrepareUserProgram(kStc8Profile, kStc8Profile.user_program);
  EXPECT_TRUE(prepared.read);
  EXPECT_TRUE(prepared.written);
  EXPECT_TRUE(prepared.too_large);
  EXPECT_TRUE(MustNotBuild(prepared));
  const uintmax_t size = fs::file_size(file);
  EXPECT_GT(size, kLargestPreparedProgram / 4);
  EXPECT_LE(size, kLargestPreparedProgram);
  EXPECT_NE(NotPreparedText(kStc8Profile, prepared).find("64 MB"), std::string::npos);
}

}  // namespace
