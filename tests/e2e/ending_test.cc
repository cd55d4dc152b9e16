// The endings written once (tests/support/ending_cases.cc), each made to happen in a real run
// of its tool as the host runs it, on Linux and for the Windows programs under Wine: the
// message box or the console line exactly, the status line while it shows and after, and the
// run log's record of the ending. A compiler's own error is made by the real compilers (Linux)
// and by their recorded words (Wine: a Windows program cannot start the Linux compilers).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fixtures.h"
#include "release_cases.h"
#include "tests/support/ending_cases.h"

namespace fs = std::filesystem;

namespace {

using e2e::ConsoleFolder;
using e2e::Outcome;
using e2e::Platform;
using endings::Case;
using endings::Cause;
using endings::Where;

constexpr size_t npos = std::string::npos;
const char kBuildFolder[] =
    "asr-mcu/ASR_MCU_SDK/projects/sample_gpio/project_file/eclipse/pr_output";

bool Applies(const Case& c, Platform platform) {
  if (c.where == Where::kLinuxOnly) return platform == Platform::kLinux;
  if (c.where == Where::kWindowsOnly) return platform == Platform::kWindows;
  return c.where == Where::kBoth;
}

bool WindowTool(const std::string& tool) { return tool == "stcprog" || tool == "voiceprog"; }

// A case's run: the tool folder, the outcome, the ending's path as the platform writes it, and
// the run log's block.
struct Made {
  std::unique_ptr<ConsoleFolder> tools;
  std::vector<std::unique_ptr<e2e::PseudoPort>> ports;
  std::unique_ptr<e2e::RemovableDrives> drives;
  Outcome outcome;
  std::string path;
  std::string log;
  std::string port_help;  // while the run's ports were there
};

// A tool folder whose path is so long that the console tool starts but its user program lies
// past the longest path Windows opens (the run log then goes to the user's own folder).
std::unique_ptr<ConsoleFolder> DeepFolder(Platform platform) {
  size_t base;
  {
    const e2e::ToolFolder probe(platform, "x");
    base = e2e::PlatformPath(platform, probe.path()).size() - 1;
  }
  // The tool folder with its separator: 245 characters; the program file 256, the user
  // program 262.
  return std::make_unique<ConsoleFolder>(platform, std::string(245 - 1 - base, 'd'));
}

// The last block of a run log.
std::string LastBlock(const fs::path& file) {
  const std::string log = e2e::ReadBytes(file);
  const size_t at = log.rfind("==== ");
  return at == npos ? std::string() : log.substr(at);
}

Made Make(const Case& c, Platform platform) {
  Made m;
  const std::string tool = c.tool;
  const bool toolchain = c.cause != Cause::kCompilerMissing;
  if (c.cause == Cause::kProgramPathTooLong) {
    m.tools = DeepFolder(platform);
  } else if (tool == "stcprog") {
    m.tools = std::make_unique<e2e::StcFolder>(platform, "tools", toolchain);
  } else if (tool == "voiceprog") {
    e2e::VoiceFolder::Parts parts;
    parts.toolchain = toolchain;
    parts.batch_file = c.cause != Cause::kNoFirmware;
    parts.download_program = c.cause != Cause::kDownloadProgramMissing;
    m.tools = std::make_unique<e2e::VoiceFolder>(platform, "tools", parts);
  } else {
    m.tools = std::make_unique<ConsoleFolder>(platform, "tools", toolchain);
  }
  ConsoleFolder& tools = *m.tools;
  const std::string native_tools = tools.ToolView();
  m.path = c.path;
  for (size_t at = m.path.find("{T}"); at != npos; at = m.path.find("{T}"))
    m.path.replace(at, 3, native_tools);
  if (platform == Platform::kLinux)
    for (char& ch : m.path)
      if (ch == '\\') ch = '/';

  const e2e::Family& family = tool == "stcprog"     ? e2e::kStc8
                              : tool == "voiceprog" ? e2e::kVoice
                              : tool == "ch57build" ? e2e::kCh57
                                                    : e2e::kCh32;
  if (c.cause != Cause::kProgramPathTooLong)
    tools.folder().Write(family.user_program, family.hello);

  std::string plan;
  e2e::Environment environment;
  std::unique_ptr<e2e::SimulatedBoard> board;
  switch (c.cause) {
    case Cause::kFontMissing:
      fs::remove(tools.path() / "ziku3.bin");
      break;
    case Cause::kCompileHangs:
      plan = "compile=hang";
      break;
    case Cause::kConvertFailsSilently:
      plan = "convert=silent";
      break;
    case Cause::kPortMissing:
      plan = "convert=ok:1000";
      break;
    case Cause::kPortTaken:
      plan = "convert=ok:1000";
      m.ports.push_back(std::make_unique<e2e::PseudoPort>(tools.PortLink(3)));
      m.ports.back()->Hold();
      break;
    case Cause::kNoBoard:
      plan = "convert=ok:1000";
      board = std::make_unique<e2e::SimulatedBoard>(
          tools, std::vector<std::string>{"--answer-after", "1000"});
      break;
    case Cause::kBoardSilentAfterErase:
      plan = "convert=ok:1000";
      board = std::make_unique<e2e::SimulatedBoard>(
          tools, std::vector<std::string>{"--silent-at", "erase"});
      break;
    case Cause::kAdapterPulledOut:
      plan = "convert=ok:1000";
      board = std::make_unique<e2e::SimulatedBoard>(
          tools, std::vector<std::string>{"--hang-up-at", "block:3"});
      break;
    case Cause::kBuildFolderMissing:
      fs::remove_all(tools.path() / kBuildFolder);
      break;
    case Cause::kDownloadProgramMissing:
      m.ports.push_back(std::make_unique<e2e::PseudoPort>(tools.PortLink(3)));
      break;
    case Cause::kNoDesktop: {
      const fs::path home = tools.folder().scratch() / "bare-home";
      fs::create_directories(home);
      environment = {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string()};
      m.path = (home / "Desktop").string();
      break;
    }
    case Cause::kImageUnusable:
      // A folder where the image goes: it passes the convert step's check, but cannot be
      // filled up.
      plan = "convert=nooutput";
      fs::create_directories(tools.path() / "download.bin");
      break;
    case Cause::kDriveGone: {
      const fs::path gone = tools.folder().scratch() / "drive 1";
      m.drives = std::make_unique<e2e::RemovableDrives>(platform);
      m.drives->Use(tools, {gone});
      environment = {"RECORDER_UNPLUG=" + gone.string()};
      plan = "link=unplug,convert=ok:100";
      m.path = gone.string();
      break;
    }
    case Cause::kIspMissing:
      fs::remove(tools.path() /
                 (platform == Platform::kWindows ? "ch57x/ch573_isp.exe" : "ch57x/ch573_isp"));
      plan = "convert=ok:1000";
      break;
    default:
      break;
  }
  if (board) {
    EXPECT_TRUE(board->ready()) << board->Output();
  }
  const std::vector<std::string> args =
      WindowTool(tool) ? std::vector<std::string>{"COM3"} : std::vector<std::string>{};
  m.outcome = tools.RunTool(tool, plan, environment, args);
  m.port_help = tools.PortHelp();
  // Wine opens longer paths than Windows: the log of the deep folder may be in it, or in the
  // user's own folder.
  const fs::path own_log = tools.path() / "logs" / (tool + ".log");
  m.log = c.cause != Cause::kProgramPathTooLong ? e2e::release::RunLogBlock(tools, tool)
          : fs::exists(own_log)
              ? LastBlock(own_log)
              : LastBlock(e2e::WineUser() / "AppData/Local/LumoBlock/logs" / (tool + ".log"));
  return m;
}

// The text of the case with a hole for what the steps printed: the part before it and the
// part after it.
std::pair<std::string, std::string> AroundTheReport(const std::string& text) {
  const size_t at = text.find("{report}");
  if (at == npos) return {text, ""};
  return {text.substr(0, at), text.substr(at + 8)};
}

std::string Escaped(const std::string& text) {
  std::string out;
  for (char ch : text) out += ch == '\n' ? std::string("\\n") : std::string(1, ch);
  return out;
}

void Check(const Case& c, const Made& m) {
  const ConsoleFolder& tools = *m.tools;
  const std::string tool = c.tool;
  EXPECT_FALSE(m.outcome.timed_out) << m.outcome.output;
  // The text with its holes filled; the port help as the box log holds it.
  const std::string text =
      endings::Expand(c.text, m.path, "{report}", "\x01", e2e::LongestPath(tools.platform()));
  const auto [before, after] = AroundTheReport(text);
  if (WindowTool(tool)) {
    const std::string boxes = tools.Boxes();
    std::string head = Escaped(before), tail = Escaped(after);
    for (std::string* part : {&head, &tail}) {
      const size_t ports = part->find('\x01');
      if (ports != npos) part->replace(ports, 1, m.port_help);
    }
    const std::string title = tool + "\t";
    ASSERT_EQ(boxes.rfind(title, 0), 0u) << boxes;
    EXPECT_EQ(boxes.find('\n'), boxes.size() - 1) << "more than one box:\n" << boxes;
    const std::string shown = boxes.substr(title.size(), boxes.size() - title.size() - 1);
    EXPECT_EQ(shown.compare(0, head.size(), head), 0) << shown << "\nbegins not with\n" << head;
    if (text.find("{report}") == npos) {
      EXPECT_EQ(shown, head);
    } else {
      EXPECT_GE(shown.size(), head.size() + tail.size());
      EXPECT_EQ(shown.compare(shown.size() - tail.size(), npos, tail), 0) << shown;
    }
  } else {
    const std::string output = e2e::WithoutCarriageReturns(m.outcome.output);
    const std::string head = e2e::ConsoleBytes(tools.platform(), before);
    const std::string tail = e2e::ConsoleBytes(tools.platform(), after + "\n");
    // The ending's line is the run's last words; a line may stand before it (ch57build's
    // success line), never after.
    EXPECT_GE(output.size(), head.size() + tail.size()) << output;
    EXPECT_EQ(output.compare(output.size() - tail.size(), npos, tail), 0)
        << output << "\nends not with\n"
        << tail;
    if (!head.empty()) {
      EXPECT_NE(output.find(head), npos) << output << "\nlacks\n" << head;
    }
    EXPECT_EQ(tools.Boxes(), "");
  }
  // The run log: the ending, and the status line while the message showed and after it.
  const std::string logged =
      endings::Expand(c.logged, m.path, "", "", e2e::LongestPath(tools.platform()));
  EXPECT_NE(m.log.find("ending: " + logged), npos) << logged << "\n" << m.log;
  size_t box = m.log.find("message box");
  if (c.status_line) {
    const size_t status = m.log.find(std::string("status: ") + c.status_line);
    EXPECT_NE(status, npos) << m.log;
    EXPECT_LT(status, box) << m.log;
  }
  if (c.status_after) {
    EXPECT_GT(m.log.find(std::string("status: ") + c.status_after, box == npos ? 0 : box), box)
        << m.log;
  }
}

class EndingRun : public ::testing::TestWithParam<Platform> {};

TEST_P(EndingRun, EveryCauseShowsItsEnding) {
  for (const Case& c : endings::Cases()) {
    if (!Applies(c, GetParam())) continue;
    // A compiler's own error: EndingRunReal below.
    if (c.cause == Cause::kCompileError || c.cause == Cause::kLinkError) continue;
    SCOPED_TRACE(std::string(c.tool) + ": " + c.text);
    const Made m = Make(c, GetParam());
    Check(c, m);
  }
}

// A pupil's program for the tool whose line 5 uses a name it never defined, with glyph arrays
// inserted before that line.
std::string Undefined(const std::string& tool) {
  if (tool == "stcprog")
    return u8"#include <STC8HX.h>\nvoid setup() {\n  show_font16(\"你好\");\n  "
           u8"show_font12(\"好\");\n"
           u8"  wait_time = 3;\n}\nvoid loop() {}\n";
  if (tool == "voiceprog")
    return u8"#include \"asr.h\"\nint main() {\n  draw_hanzi_16(\"你好\");\n  "
           u8"draw_hanzi_12(\"好\");\n"
           u8"  wait_time = 3;\n  return 0;\n}\n";
  return u8"#include \"CH32V103.h\"\nint main() {\n  draw_hanzi_16(\"你好\", 0, 0);\n"
         u8"  draw_hanzi_12(\"好\", 0, 0);\n  wait_time = 3;\n}\n";
}

// A tool folder with our board trees and the real compilers' shims in place of recorders.
std::unique_ptr<ConsoleFolder> BoardFolder(const std::string& tool) {
  auto tools = tool == "stcprog"
                   ? std::make_unique<e2e::StcFolder>(Platform::kLinux, "tools", false)
                   : std::make_unique<ConsoleFolder>(Platform::kLinux, "tools", false);
  const fs::path boards = e2e::BuildFolder(Platform::kLinux).parent_path() / "boards";
  fs::copy(boards, tools->path(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  return tools;
}

// The words after the lead line and the hint: what the compiler printed.
std::string CompilersWords(const std::string& shown) {
  size_t at = 0;
  for (int line = 0; line < 2 && at != npos; ++line) {
    at = shown.find('\n', at);
    if (at != npos) ++at;
  }
  return at == npos ? std::string() : shown.substr(at);
}

// A compiler's own error, with the real compilers: on Linux they run; the Windows programs
// get their words from a recorder that replays what they printed on Linux, with status 1. The
// lead line names the pupil's line 5 and the hint the name, whatever the arrays before it.
class EndingRunReal : public ::testing::TestWithParam<Platform> {};

TEST_P(EndingRunReal, ACompilersOwnErrorShowsTheLeadAndTheHint) {
  for (const Case& c : endings::Cases()) {
    if (c.cause != Cause::kCompileError) continue;
    const std::string tool = c.tool;
    SCOPED_TRACE(tool);
    const e2e::Family& family = tool == "stcprog"     ? e2e::kStc8
                                : tool == "voiceprog" ? e2e::kVoice
                                                      : e2e::kCh32;
    Made linux_run;
    linux_run.tools = BoardFolder(tool);
    linux_run.tools->folder().Write(family.user_program, Undefined(tool));
    const std::vector<std::string> args =
        WindowTool(tool) ? std::vector<std::string>{"COM3"} : std::vector<std::string>{};
    linux_run.outcome = linux_run.tools->RunTool(tool, "", {}, args);
    linux_run.log = e2e::release::RunLogBlock(*linux_run.tools, tool);
    Check(c, linux_run);
    if (GetParam() == Platform::kLinux) continue;

    // What the compiler printed, for the Windows program.
    std::string shown = WindowTool(tool) ? linux_run.tools->Boxes() : linux_run.outcome.output;
    if (WindowTool(tool)) {
      shown = shown.substr(tool.size() + 1, shown.size() - tool.size() - 2);
      for (size_t at = shown.find("\\n"); at != npos; at = shown.find("\\n", at + 1))
        shown.replace(at, 2, "\n");
    }
    const std::string words = CompilersWords(shown);
    ASSERT_NE(words.find("wait_time"), npos) << shown;
    Made windows_run;
    windows_run.tools = tool == "stcprog" ? std::make_unique<e2e::StcFolder>(Platform::kWindows)
                        : tool == "voiceprog"
                            ? std::make_unique<e2e::VoiceFolder>(Platform::kWindows)
                            : std::make_unique<ConsoleFolder>(Platform::kWindows);
    ConsoleFolder& tools = *windows_run.tools;
    tools.folder().Write(family.user_program, Undefined(tool));
    const fs::path replay = tools.folder().scratch() / "compiler-words.txt";
    e2e::WriteBytes(replay, words);
    windows_run.outcome =
        tools.RunTool(tool, "compile=replay",
                      {"RECORDER_REPLAY=" + e2e::PlatformPath(Platform::kWindows, replay)}, args);
    windows_run.log = e2e::release::RunLogBlock(tools, tool);
    Check(c, windows_run);
  }
}

INSTANTIATE_TEST_SUITE_P(Platforms, EndingRunReal, ::testing::ValuesIn(e2e::kPlatforms),
                         e2e::release::kPlatformName);
INSTANTIATE_TEST_SUITE_P(Platforms, EndingRun, ::testing::ValuesIn(e2e::kPlatforms),
                         e2e::release::kPlatformName);

}  // namespace
