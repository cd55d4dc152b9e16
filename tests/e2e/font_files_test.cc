// The font files beside the tools, end to end: a program whose Chinese text needs a record
// that a font file cannot give (the file is missing, or cut short) is not built, and the pupil
// is told which file; a program that reads no record builds without any font file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures.h"

namespace fs = std::filesystem;

namespace {

using e2e::ConsoleFolder;
using e2e::Outcome;
using e2e::Platform;

class FontFiles : public ::testing::TestWithParam<Platform> {};

std::string NotFound(const std::string& file) {
  return u8"找不到字库文件 " + file + u8"，汉字无法显示，没有编译。";
}

TEST_P(FontFiles, AFileThatCannotGiveARecordStopsTheBuild) {
  {
    SCOPED_TRACE("stcprog, ziku3.bin missing");
    e2e::StcFolder tools(GetParam());
    fs::remove(tools.path() / "ziku3.bin");
    tools.folder().Write("lumo/main.c", e2e::kStc8.hello);
    tools.Run("");
    EXPECT_EQ(e2e::Steps(tools.Records()), std::vector<std::string>{});
    EXPECT_EQ(tools.Boxes(), e2e::BoxLine("stcprog", NotFound("ziku3.bin")));
    const std::string log = tools.folder().Read("logs/stcprog.log");
    EXPECT_NE(log.find("font file ziku3.bin"), std::string::npos) << log;
  }
  {
    SCOPED_TRACE("ch32hex, HZK32 cut short");
    ConsoleFolder tools(GetParam());
    fs::resize_file(tools.path() / "HZK32", 4096);
    tools.folder().Write(
        "ch32v103/main.cpp",
        u8"#include \"CH32V103.h\"\nint main(void) { draw_hanzi_32(\"校\", 0, 0); }\n");
    const Outcome run = tools.RunTool("ch32hex");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(e2e::Steps(tools.Records()), std::vector<std::string>{});
    EXPECT_NE(e2e::WithoutCarriageReturns(run.output)
                  .find(e2e::ConsoleBytes(GetParam(), NotFound("HZK32") + "\n")),
              std::string::npos)
        << run.output;
    EXPECT_EQ(tools.Boxes(), "");  // no success notice
  }
  {
    SCOPED_TRACE("voiceprog, hzk.bin missing");
    e2e::VoiceFolder tools(GetParam());
    fs::remove(tools.path() / "hzk.bin");
    tools.folder().Write("asr-mcu/main.c",
                         u8"#include \"asr.h\"\n"
                         u8"int main() { BadgeDisplay_hzs(\"徽章\"); }\n");
    tools.Run("");
    EXPECT_EQ(e2e::Steps(tools.Records()), std::vector<std::string>{});
    EXPECT_EQ(tools.Boxes(), e2e::BoxLine("voiceprog", NotFound("hzk.bin")));
  }
}

// Without any font file: a program without Chinese text, or with empty marker texts only.
TEST_P(FontFiles, AProgramThatReadsNoRecordNeedsNone) {
  for (const char* program :
       {u8"#include \"CH32V103.h\"\n// 没有汉字\nint main(void) {}\n",
        "#include \"CH32V103.h\"\nint main(void) { draw_hanzi_16(\"\", 0, 0); }\n"}) {
    SCOPED_TRACE(program);
    ConsoleFolder tools(GetParam());
    for (const char* font : {"hzk.bin", "ziku3.bin", "HZK32"}) fs::remove(tools.path() / font);
    tools.folder().Write("ch32v103/main.cpp", program);
    tools.RunTool("ch32hex");
    EXPECT_EQ(e2e::Steps(tools.Records()),
              (std::vector<std::string>{"compile", "link", "convert"}));
    EXPECT_EQ(tools.Boxes(), e2e::BoxLine(u8"提示", u8"编译成功 生成main.hex在桌面"));
  }
}

INSTANTIATE_TEST_SUITE_P(Platforms, FontFiles, ::testing::ValuesIn(e2e::kPlatforms),
                         [](const auto& info) { return e2e::Name(info.param); });

}  // namespace
