// The console tools with the real RISC-V toolchain (Debian's GCC and picolibc through the
// shims of boards/) against our own minimal board trees, on Linux: a program with Chinese
// drawing calls compiles, links and converts, and the images carry its glyph arrays.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/diagnosis.h"
#include "core/texts.h"
#include "fixtures.h"

namespace fs = std::filesystem;

namespace {

using e2e::ConsoleFolder;
using e2e::Outcome;
using e2e::Platform;

// A tool folder with the board trees and the real toolchain's shims in place of recorders.
class BoardFolder : public ConsoleFolder {
 public:
  BoardFolder() : ConsoleFolder(Platform::kLinux, "tools", /*toolchain=*/false) {
    const fs::path boards = e2e::BuildFolder(Platform::kLinux).parent_path() / "boards";
    if (!fs::exists(boards / "lumo-asr"))
      throw std::runtime_error("no board trees in " + boards.string());
    fs::copy(boards, path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
};

// The bytes of an Intel HEX file from its lowest address on, gaps as zero; false when a
// record is malformed or its checksum is wrong.
bool HexImage(const std::string& text, std::string* image) {
  std::map<unsigned long, unsigned char> bytes;
  unsigned long base = 0;
  bool ended = false;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line[0] != ':' || line.size() < 11 || line.size() % 2 == 0) return false;
    std::vector<unsigned> v;
    for (size_t i = 1; i < line.size(); i += 2)
      v.push_back(std::stoul(line.substr(i, 2), nullptr, 16));
    unsigned sum = 0;
    for (unsigned b : v) sum += b;
    if ((sum & 0xFF) != 0 || v.size() != v[0] + 5u) return false;
    const unsigned long address = v[1] << 8 | v[2];
    if (v[3] == 0) {
      for (unsigned i = 0; i < v[0]; ++i)
        bytes[base + address + i] = static_cast<unsigned char>(v[4 + i]);
    } else if (v[3] == 4) {
      base = (static_cast<unsigned long>(v[4]) << 8 | v[5]) << 16;
    } else if (v[3] == 1) {
      ended = true;
    }
  }
  if (!ended || bytes.empty()) return false;
  image->assign(bytes.rbegin()->first - bytes.begin()->first + 1, '\0');
  for (const auto& [address, b] : bytes)
    (*image)[address - bytes.begin()->first] = static_cast<char>(b);
  return true;
}

// SDCC linked into the tool folder, as a Linux user installs it: it finds its preprocessor
// from the name it is started by, so it must be started by the file's own name, not by the
// command line's "sdcc.exe".
TEST(RealToolchain, StcprogWithSdccLinkedIntoTheToolFolder) {
  BoardFolder tools;
  for (const char* program : {"sdcc", "makebin"}) {
    const fs::path link = tools.path() / "lumo/SDCC/bin" / program;
    fs::remove(link);
    fs::create_symlink(fs::path("/usr/bin") / program, link);
  }
  tools.folder().Write("lumo/main.c", e2e::kStc8.hello);
  fs::create_directories(tools.path() / "ports");
  fs::create_symlink("/nonexistent/port", tools.path() / "ports/COM3");
  const Outcome run = tools.RunTool("stcprog", "", {}, {"COM3"});
  EXPECT_EQ(run.status, 0);
  // Built: the download found no port, and the image is there.
  EXPECT_EQ(tools.Boxes(),
            e2e::BoxLine("stcprog",
                         u8"COM3 没有发现，或被其它设备占用\\n（这台电脑现在没有 COM3）"
                         u8"\\n没有找到任何串口"))
      << run.output;
  EXPECT_EQ(fs::exists(tools.path() / "lumo/main.bin")
                ? fs::file_size(tools.path() / "lumo/main.bin")
                : 0u,
            65536u);
}

TEST(RealToolchain, Ch32HexAndCh32DriveBuildTheSameImage) {
  const struct {
    const char* label;
    std::string extra;
  } cases[] = {
      {"plain", ""},
      {"serial and rtos",
       "HardwareSerial port(2);  // FreeRTOS\nvoid talk() { port.begin(9600); "
       "port.println(\"hi\"); }\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    BoardFolder tools;
    tools.folder().Write("ch32v103/main.cpp", e2e::kCh32Drawing + c.extra);
    const Outcome hex = tools.RunTool("ch32hex", "", {"LUMO_MSGBOX_LOG="});
    EXPECT_EQ(hex.status, 1);
    ASSERT_EQ(hex.output, u8"编译成功 生成main.hex在桌面\n");
    const std::string glyphs =
        e2e::GlyphArray(e2e::ReadBytes(tools.path() / "ch32v103/main.cpp"), e2e::kHelloArray);
    ASSERT_EQ(glyphs.size(), 64u);
    std::string from_hex;
    ASSERT_TRUE(HexImage(e2e::ReadBytes(tools.Desktop() / "main.hex"), &from_hex));
    EXPECT_NE(from_hex.find(glyphs), std::string::npos);
    for (const char* gone : {"ch32v103/out/main.o", "user.elf"})
      EXPECT_FALSE(fs::exists(tools.path() / gone)) << gone;

    // The same program onto a removable drive.
    const fs::path drive = tools.folder().scratch() / "board";
    e2e::RemovableDrives(Platform::kLinux).Use(tools, {drive});
    tools.folder().Write("ch32v103/main.cpp", e2e::kCh32Drawing + c.extra);
    const Outcome copy = tools.RunTool("ch32drive");
    EXPECT_EQ(copy.status, 0);
    const std::string line = std::to_string(from_hex.size()) + u8"字节复制成功\n";
    EXPECT_EQ(copy.output, line);
    const std::string on_drive = e2e::ReadBytes(drive / "download.bin");
    ASSERT_EQ(on_drive.size(), std::max<size_t>(from_hex.size(), 4297));
    EXPECT_EQ(on_drive.substr(0, from_hex.size()), from_hex);
    EXPECT_EQ(on_drive.substr(from_hex.size()),
              std::string(on_drive.size() - from_hex.size(), '\0'));
  }
}

TEST(RealToolchain, Ch57BuildWithAndWithoutBle) {
  size_t sizes[2] = {0, 0};
  for (bool ble : {false, true}) {
    SCOPED_TRACE(ble ? "ble" : "plain");
    BoardFolder tools;
    tools.folder().Write("ch57x/main.c", e2e::Ch57Drawing(ble));
    const Outcome run = tools.RunTool("ch57build");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, u8"编译成功，生成downoad.bin在LumoBlock的ch57x中.请按开发板上下载键\n");
    const std::string glyphs =
        e2e::GlyphArray(e2e::ReadBytes(tools.path() / "ch57x/main.c"), "hz24_BAC3");
    ASSERT_EQ(glyphs.size(), 72u);
    const std::string image = e2e::ReadBytes(tools.path() / "ch57x/download.bin");
    EXPECT_NE(image.find(glyphs), std::string::npos);
    sizes[ble] = image.size();
  }
  // The BLE library is linked in only for the program that calls it.
  EXPECT_GT(sizes[1], sizes[0]);
}

// The line of a prepared program that holds the text (counted from 1), 0 when none does.
int LineOf(const std::string& program, const std::string& text) {
  int line = 1;
  for (size_t at = 0; at < program.size(); ++at) {
    if (program.compare(at, text.size(), text) == 0) return line;
    if (program[at] == '\n') ++line;
  }
  return 0;
}

// A hint of core/texts.h with its one name filled, as the diagnosis gives it.
std::string Hint(const char* text, const std::string& name) {
  std::string hint(text);
  return hint.replace(hint.find("%s"), 2, name);
}

struct DiagnosisCase {
  const char* label;
  std::string program;
  Stage stage;
  bool named_line;  // the diagnosis names the line of "mistake"
  std::string hint;
};

// What real SDCC prints for the pupils' commonest mistakes, as stcprog's message box gets
// it, is read as it must be: stage, line and hint.
TEST(RealToolchain, SdccMistakesAreDiagnosed) {
  const DiagnosisCase cases[] = {
      {"undeclared name", e2e::kStcUndeclaredName, Stage::kCompile, true,
       Hint(kHintUndeclared, "wait_time")},
      {"function not written", e2e::kStcUndefinedFunction, Stage::kLink, false,
       Hint(kHintFunctionNotWritten, "missing")},
      {"too large for the flash", e2e::kStcTooLarge, Stage::kLink, false, kHintProgramTooLarge},
  };
  for (const DiagnosisCase& c : cases) {
    SCOPED_TRACE(c.label);
    BoardFolder tools;
    tools.folder().Write("lumo/main.c", c.program);
    EXPECT_EQ(tools.RunTool("stcprog", "", {}, {"COM3"}).status, 0);
    // The box's text, its line ends written back.
    std::string box = tools.Boxes();
    ASSERT_EQ(box.substr(0, 8), "stcprog\t");
    box = box.substr(8);
    for (size_t at = box.find("\\n"); at != std::string::npos; at = box.find("\\n", at + 1))
      box.replace(at, 2, "\n");
    const Diagnosis diagnosis = Diagnose(Toolchain::kSdcc, Stage::kCompile, "main.c", box);
    EXPECT_EQ(diagnosis.stage, c.stage) << box;
    // The pupil's own line: the preparation's #line directives keep it.
    EXPECT_EQ(diagnosis.line, c.named_line ? LineOf(c.program, "mistake") : 0) << box;
    EXPECT_EQ(diagnosis.hint, c.hint) << box;
  }
}

// The same for real RISC-V GCC and ld through the console tools: C++ (ch32hex) and C
// (ch57build's main.c through our shim's C driver). A failed compile is followed by the
// link, whose messages come after the compiler's in the console.
TEST(RealToolchain, GccMistakesAreDiagnosed) {
  const struct {
    DiagnosisCase mistake;
    const char* tool;
    const char* program_file;
    Stage step;  // the step that failed
  } cases[] = {
      {{"misspelt call", e2e::kCh32MisspeltCall, Stage::kCompile, true,
        std::string("没有叫 dealy 的函数，是不是 delay？")},
       "ch32hex",
       "ch32v103/main.cpp",
       Stage::kCompile},
      {{"function not written", e2e::kCh32UnwrittenFunction, Stage::kLink, false,
        Hint(kHintFunctionNotWritten, "blink")},
       "ch32hex",
       "ch32v103/main.cpp",
       Stage::kLink},
      {{"too large for the flash", e2e::kCh32TooLarge, Stage::kLink, false, kHintProgramTooLarge},
       "ch32hex",
       "ch32v103/main.cpp",
       Stage::kLink},
      {{"C: a call of an undeclared function", e2e::kCh57UndeclaredCall, Stage::kLink, false,
        Hint(kHintFunctionNotWritten, "undeclared_call")},
       "ch57build",
       "ch57x/main.c",
       Stage::kLink},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mistake.label);
    BoardFolder tools;
    tools.folder().Write(c.program_file, c.mistake.program);
    const e2e::Outcome run = tools.RunTool(c.tool);
    EXPECT_EQ(run.status, 1);
    const std::string file = fs::path(c.program_file).filename().string();
    const Diagnosis diagnosis = Diagnose(Toolchain::kGcc, c.step, file, run.output);
    EXPECT_EQ(diagnosis.stage, c.mistake.stage) << run.output;
    EXPECT_EQ(diagnosis.line, c.mistake.named_line ? LineOf(c.mistake.program, "mistake") : 0)
        << run.output;
    EXPECT_EQ(diagnosis.hint, c.mistake.hint) << run.output;
  }
}

// A compile error reaches the pupil as the compiler wrote it, and leaves no image.
TEST(RealToolchain, CompilerMessagesReachThePupil) {
  BoardFolder tools;
  tools.folder().Write("ch57x/main.c", e2e::kCh57UndeclaredCall);
  e2e::WriteBytes(tools.path() / "ch57x/download.bin", "an image of an earlier run");
  const Outcome run = tools.RunTool("ch57build");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("undeclared_call"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(tools.path() / "ch57x/download.bin"));
}

}  // namespace
