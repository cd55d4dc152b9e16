// What the preparation leaves for the real compilers, on Linux: Debian's SDCC through stcprog,
// Debian's RISC-V GCC through ch32hex (C++) and voiceprog (C), all against our board trees.
// A mistake is reported on the pupil's own line however many arrays went in before it; marker
// texts of any length build; a program with a UTF-8 byte-order mark builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "fixtures.h"

namespace fs = std::filesystem;

namespace {

using e2e::ConsoleFolder;
using e2e::Outcome;
using e2e::Platform;

// The trees of build/boards copied into the tool folder, with the shims to the real SDCC and
// RISC-V GCC. (The window tools' folders have port COM3 lead nowhere.)
void CopyBoards(const ConsoleFolder& tools, const std::vector<const char*>& trees) {
  const fs::path boards = e2e::BuildFolder(Platform::kLinux).parent_path() / "boards";
  for (const char* tree : trees) {
    if (!fs::exists(boards / tree)) throw std::runtime_error(std::string("no board tree ") + tree);
    fs::copy(boards / tree, tools.path() / tree,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
}

// One tool with a real compiler: the folder, its user program, and a run that gives the
// compiler's text as the pupil sees it (a message box, or the console).
struct RealTool {
  const char* name;
  const char* user_program;
  const char* header;     // the board header's include line
  const char* badge;      // declares the badge's call where the board has none
  const char* marker;     // the marker names' stem: <marker>12 ... <marker>32
  const char* entry;      // the line that opens the entry function
  const char* draw_tail;  // what follows the text in a drawing call
};
const RealTool kStcprog{"stcprog",
                        "lumo/main.c",
                        "#include <STC8HX.h>",
                        u8"// 小明的程序",
                        "show_font",
                        "void setup() {",
                        ""};
const RealTool kCh32hex{"ch32hex",
                        "ch32v103/main.cpp",
                        "#include \"CH32V103.h\"",
                        " void BadgeDisplay_hzs(int count, const uint8_t* glyphs);",
                        "draw_hanzi_",
                        "int main(void) {",
                        ", 0, 0"};
const RealTool kVoiceprog{"voiceprog",
                          "asr-mcu/main.c",
                          "#include \"asr.h\"",
                          " void BadgeDisplay_hzs(int count, const uint8_t* glyphs);",
                          "draw_hanzi_",
                          "int main(void) {",
                          ""};

class RealFolder {
 public:
  explicit RealFolder(const RealTool& tool) : tool_(tool), folder_(Make(tool)) {}

  // Prepares and builds the program; what the pupil is shown: the console's text, then the
  // message boxes.
  std::string Build(const std::string& program) {
    folder_->folder().Write(tool_.user_program, program);
    folder_->ClearBoxes();
    const Outcome run = folder_->RunTool(tool_.name, "", {}, {"COM3"});
    return run.output + folder_->Boxes();
  }
  std::string Prepared() const { return folder_->folder().Read(tool_.user_program); }
  const ConsoleFolder& folder() const { return *folder_; }

 private:
  static std::unique_ptr<ConsoleFolder> Make(const RealTool& tool) {
    std::unique_ptr<ConsoleFolder> folder;
    if (std::string(tool.name) == "stcprog") {
      folder = std::make_unique<e2e::StcFolder>(Platform::kLinux, "tools", /*sdcc=*/false);
      CopyBoards(*folder, {"lumo"});
    } else if (std::string(tool.name) == "ch32hex") {
      folder = std::make_unique<ConsoleFolder>(Platform::kLinux, "tools", /*toolchain=*/false);
      CopyBoards(*folder, {"ch32v103", "lumo-asr"});
    } else {
      folder = std::make_unique<e2e::VoiceFolder>(
          Platform::kLinux, "tools",
          e2e::VoiceFolder::Parts{/*toolchain=*/false, /*batch_file=*/false, true});
      CopyBoards(*folder, {"asr-mcu", "lumo-asr"});
    }
    return folder;
  }

  const RealTool& tool_;
  std::unique_ptr<ConsoleFolder> folder_;
};

// The lines that the compiler's messages name as errors in the user program.
std::vector<int> ErrorLines(const std::string& text) {
  static const std::regex error(R"(main\.cp?p?:(\d+):(\d+:)? (syntax )?error)");
  std::vector<int> lines;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), error);
       it != std::sregex_iterator(); ++it)
    lines.push_back(std::stoi((*it)[1]));
  return lines;
}

// A program with arrays of every size and a mistake on line 3 or on line 10 (an undeclared
// name: the compilers go on after it without errors that follow from it). The arrays of 12
// to 32 pixels go after the board header (so before line 3) or right before the entry
// function, the badge's before the entry function (after line 3); line 10 follows them all.
std::string Program(const RealTool& t, int error_line, const std::string& line_end) {
  const std::string m = t.marker, tail = t.draw_tail;
  const std::vector<std::string> lines = {
      t.header,
      std::string("void show(void);") + t.badge,
      error_line == 3 ? "int x = undeclared_value;" : u8"int x; // 小明的程序",
      t.entry,
      u8"  BadgeDisplay_hzs(\"你好\"); " + m + u8"16(\"你好\"" + tail + "); " + m + u8"32(\"好\"" +
          tail + ");",
      "  show();",
      "}",
      "void show(void) {",
      "  " + m + u8"12(\"你好\"" + tail + "); " + m + u8"24(\"好\"" + tail + ");",
      error_line == 10 ? "  x = undeclared_value;" : "  x = 1;",
      "}",
      "void loop(void) {}",
  };
  std::string text;
  for (const std::string& line : lines) text += line + line_end;
  return text;
}

TEST(RealCompilers, AMistakeIsReportedOnThePupilsLine) {
  for (const RealTool* tool : {&kStcprog, &kCh32hex, &kVoiceprog}) {
    RealFolder folder(*tool);
    for (const char* line_end : {"\n", "\r\n"}) {
      for (int error_line : {3, 10}) {
        SCOPED_TRACE(std::string(tool->name) + ", line " + std::to_string(error_line) +
                     ", line ends " + testing::PrintToString(line_end));
        const std::string shown = folder.Build(Program(*tool, error_line, line_end));
        const std::string prepared = folder.Prepared();
        ASSERT_NE(prepared.find(std::string("hz11_C4E3BAC3[")), std::string::npos) << prepared;
        const std::vector<int> lines = ErrorLines(shown);
        ASSERT_FALSE(lines.empty()) << shown;
        for (int line : lines) EXPECT_EQ(line, error_line) << shown;
      }
    }
  }
}

// The name of the array that a rewritten call of the given count passes.
std::string ArrayOfCall(const std::string& prepared, const std::string& call_head) {
  const size_t at = prepared.find(call_head);
  if (at == std::string::npos) return std::string();
  const size_t from = at + call_head.size();
  return prepared.substr(from, prepared.find_first_of(",)", from) - from);
}

std::string Repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// The image the tool built: stcprog's main.bin, ch32hex's HEX file on the desktop (as bytes
// from its data records, in order), voiceprog's user.bin.
std::string ImageOf(const RealTool& tool, const ConsoleFolder& folder) {
  if (std::string(tool.name) == "stcprog") return folder.folder().Read("lumo/main.bin");
  if (std::string(tool.name) == "voiceprog")
    return folder.folder().Read("asr-mcu/user_code/user.bin");
  std::string bytes;
  const std::string hex = e2e::ReadBytes(folder.Desktop() / "main.hex");
  for (size_t at = hex.find(':'); at != std::string::npos; at = hex.find(':', at + 1)) {
    const unsigned count = std::stoul(hex.substr(at + 1, 2), nullptr, 16);
    if (hex.compare(at + 7, 2, "00") != 0) continue;
    for (unsigned i = 0; i < count; ++i)
      bytes += static_cast<char>(std::stoul(hex.substr(at + 9 + 2 * i, 2), nullptr, 16));
  }
  return bytes;
}

// Marker texts of 62 characters (the longest whose whole name SDCC takes), 63, and 249 (the
// longest the original tools held), in a program that starts with a UTF-8 byte-order mark:
// each builds, and each array's records are in the image.
TEST(RealCompilers, LongMarkerTextsAndAByteOrderMarkBuild) {
  const std::string ni = u8"你", hao = u8"好";
  for (const RealTool* tool : {&kStcprog, &kCh32hex}) {
    SCOPED_TRACE(tool->name);
    RealFolder folder(*tool);
    const std::string m = tool->marker, tail = tool->draw_tail;
    const std::string program =
        "\xEF\xBB\xBF" + std::string(tool->header) + "\r\n" + tool->entry + "\r\n  " + m + "16(\"" +
        Repeated(ni, 62) + "\"" + tail + ");\r\n  " + m + "16(\"" + Repeated(ni, 62) + hao + "\"" +
        tail + ");\r\n  " + m + "16(\"" + Repeated(hao, 249) + "\"" + tail + ");\r\n" +
        (std::string(tool->name) == "stcprog" ? "}\r\nvoid loop() {\r\n" : "  while (1) {}\r\n") +
        "}\r\n";
    const std::string shown = folder.Build(program);
    const std::string prepared = folder.Prepared();
    const bool sdcc = std::string(tool->name) == "stcprog";
    const std::string done =
        sdcc ? e2e::BoxLine("stcprog", u8"COM3 没有发现，或被其它设备占用" +
                                           std::string(e2e::kNoCom3Note) + u8"\\n没有找到任何串口")
             : e2e::BoxLine(u8"提示", u8"编译成功 生成main.hex在桌面");
    EXPECT_EQ(shown.substr(shown.size() - std::min(shown.size(), done.size())), done) << shown;
    const std::string image = ImageOf(*tool, folder.folder());
    ASSERT_FALSE(image.empty());
    const struct {
      const char* call;
      size_t name_size;  // SDCC; GCC takes every name whole
      size_t whole;
    } arrays[] = {{"16(62,", 253, 253}, {"16(63,", 150, 257}, {"16(249,", 150, 1001}};
    for (const auto& a : arrays) {
      SCOPED_TRACE(a.call);
      const std::string name = ArrayOfCall(prepared, m + a.call);
      EXPECT_EQ(name.size(), sdcc ? a.name_size : a.whole);
      const std::string records = e2e::GlyphArray(prepared, name);
      ASSERT_EQ(records.size(), 32 * std::stoul(std::string(a.call).substr(3)));
      EXPECT_NE(image.find(records), std::string::npos);
    }
  }
}

}  // namespace
