// The endings written once (tests/support/ending_cases.cc), each made to happen in a real run
// of its tool as the host runs it, on Linux and for the Windows programs under Wine: the
// message box or the console line exactly, the status line while it shows and after, and the
// run log's record of the ending. A compiler's own error is made by the real compilers (Linux)
// and by their recorded words (Wine: a Windows program cannot start the Linux compilers).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fixtures.h"
#include "release_cases.h"
#include "tests/support/ending_cases.h"

namespace fs = std::filesystem;

namespace {

using e2e::CodePage;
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

// A tool folder whose path is so long that the console tool starts but its converter's path
// lies past the longest path Windows opens (the run log may go to the user's own folder).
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

// The tool folder of a case's run (named so; the deep folder of a path too long has its own
// name), its Windows programs running on a system of the code page.
std::unique_ptr<ConsoleFolder> FolderFor(const Case& c, Platform platform, const std::string& name,
                                         CodePage code_page) {
  const std::string tool = c.tool;
  const bool toolchain = c.cause != Cause::kCompilerMissing;
  std::unique_ptr<ConsoleFolder> tools;
  if (c.cause == Cause::kToolFolderTooLong) {
    tools = DeepFolder(platform);
  } else if (c.cause == Cause::kFolderNameUnusable) {
    // The characters that the platform's hand-offs cannot take: the batch file's %, the
    // search path's separator.
    tools = std::make_unique<e2e::VoiceFolder>(platform,
                                               platform == Platform::kWindows ? "a%b;c" : "a:b");
  } else if (tool == "stcprog") {
    tools = std::make_unique<e2e::StcFolder>(platform, name, toolchain);
  } else if (tool == "voiceprog") {
    e2e::VoiceFolder::Parts parts;
    parts.toolchain = toolchain;
    parts.batch_file = c.cause != Cause::kNoFirmware;
    parts.download_program = c.cause != Cause::kDownloadProgramMissing;
    tools = std::make_unique<e2e::VoiceFolder>(platform, name, parts);
  } else {
    tools = std::make_unique<ConsoleFolder>(platform, name, toolchain);
  }
  tools->SetCodePage(code_page);
  return tools;
}

Made Make(const Case& c, Platform platform, const std::string& name = "tools",
          CodePage code_page = CodePage::k936) {
  Made m;
  const std::string tool = c.tool;
  m.tools = FolderFor(c, platform, name, code_page);
  ConsoleFolder& tools = *m.tools;
  const std::string native_tools = tools.ToolView();
  m.path = c.path;
  for (size_t at = m.path.find("{T}"); at != npos; at = m.path.find("{T}"))
    m.path.replace(at, 3, native_tools);
  // The preparation names the program as the profile writes it, with backslashes everywhere;
  // every other path is the platform's.
  const bool profile_path =
      c.what == ending::What::kProgramNotAFile || c.what == ending::What::kProgramFileTooLarge;
  if (platform == Platform::kLinux && !profile_path)
    for (char& ch : m.path)
      if (ch == '\\') ch = '/';

  const e2e::Family& family = tool == "stcprog"     ? e2e::kStc8
                              : tool == "voiceprog" ? e2e::kVoice
                              : tool == "ch57build" ? e2e::kCh57
                                                    : e2e::kCh32;
  if (c.cause != Cause::kToolFolderTooLong) tools.folder().Write(family.user_program, family.hello);
  if (c.cause == Cause::kFolderNameUnusable) m.path = platform == Platform::kWindows ? "%;" : ":";

  std::string plan;
  e2e::Environment environment;
  std::unique_ptr<e2e::SimulatedBoard> board;
  switch (c.cause) {
    case Cause::kImageShort:
      plan = tool == "stcprog" ? "convert=short:100" : "convert=short:0";
      break;
    case Cause::kProgramNotAFile:
      fs::remove(tools.path() / family.user_program);
      EXPECT_EQ(mkfifo((tools.path() / family.user_program).c_str(), 0644), 0);
      break;
    case Cause::kProgramFileTooLarge:
      // Sparse: the size is what is refused, before a byte is read.
      fs::resize_file(tools.path() / family.user_program, (size_t{64} << 20) + 1);
      break;
    case Cause::kFontMissing:
      fs::remove(tools.path() / "ziku3.bin");
      break;
    case Cause::kCompileHangs:
      plan = "compile=hang";
      break;
    case Cause::kCompilerCrashes:
      plan = "compile=crash";
      // Wine hands the tool's error mode down to no child and would start its debugger for
      // the crashing one; Windows, with the mode handed down, just ends it.
      environment = {"WINEDLLOVERRIDES=winemenubuilder.exe,winedbg.exe=d"};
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
  m.log = c.cause != Cause::kToolFolderTooLong ? e2e::release::RunLogBlock(tools, tool)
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

// A text's line breaks as the run log writes the lines of a record, each indented under it.
std::string Indented(const std::string& text) {
  std::string out;
  for (char ch : text) out += ch == '\n' ? std::string("\n            | ") : std::string(1, ch);
  return out;
}

// The port help as the box log holds it, with its line ends back.
std::string Unescaped(std::string text) {
  for (size_t at = text.find("\\n"); at != npos; at = text.find("\\n", at + 1))
    text.replace(at, 2, "\n");
  return text;
}

// The run log's record of what the pupil was shown (UTF-8, whatever the system's code page):
// the part before the report and the part after it, word for word.
void CheckShownRecord(const std::string& tool, const Made& m, std::string before, std::string after,
                      bool has_report) {
  for (std::string* part : {&before, &after}) {
    const size_t ports = part->find('\x01');
    if (ports != npos) part->replace(ports, 1, Unescaped(m.port_help));
  }
  // The record's last line ends as every line does: a line end of the text's own adds none.
  std::string& last = has_report ? after : before;
  if (!last.empty() && last.back() == '\n') last.pop_back();
  const std::string head =
      std::string(WindowTool(tool) ? "  message box \"" + tool + "\":\n" : "  console:\n") +
      "            | " + Indented(before) + (has_report ? "" : "\n");
  const size_t record = m.log.find(head);
  ASSERT_NE(record, npos) << "the run log lacks\n" << head << "\nlog:\n" << m.log;
  if (has_report) {
    const std::string tail = Indented(after) + "\n";
    EXPECT_NE(m.log.find(tail, record + head.size()), npos) << "the run log lacks\n"
                                                            << tail << "\nlog:\n"
                                                            << m.log;
  }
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
    // Through the pipe the tools' own words are GBK and the path, a name the system gave, is
    // in the system's code page (Linux: all UTF-8).
    const std::string marked =
        endings::Expand(c.text, "\x02", "{report}", "\x01", e2e::LongestPath(tools.platform()));
    const auto pipe_bytes = [&](const std::string& part) {
      const std::string path = tools.platform() == Platform::kWindows
                                   ? e2e::InCodePage(tools.code_page(), m.path)
                                   : m.path;
      std::string bytes;
      size_t from = 0;
      for (size_t at = part.find('\x02'); at != npos; from = at + 1, at = part.find('\x02', from))
        bytes += e2e::ConsoleBytes(tools.platform(), part.substr(from, at - from)) + path;
      return bytes + e2e::ConsoleBytes(tools.platform(), part.substr(from));
    };
    const auto [marked_before, marked_after] = AroundTheReport(marked);
    const std::string head = pipe_bytes(marked_before);
    const std::string tail = pipe_bytes(marked_after + "\n");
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
  if (!text.empty()) CheckShownRecord(tool, m, before, after, text.find("{report}") != npos);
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
const e2e::Family& FamilyOf(const std::string& tool) {
  return tool == "stcprog" ? e2e::kStc8 : tool == "voiceprog" ? e2e::kVoice : e2e::kCh32;
}

std::vector<std::string> ArgumentsOf(const std::string& tool) {
  return WindowTool(tool) ? std::vector<std::string>{"COM3"} : std::vector<std::string>{};
}

// The real compiler's words for the case's program, from its run on Linux, which is checked as
// a run of the case.
std::string LinuxCompilersWords(const Case& c) {
  const std::string tool = c.tool;
  Made linux_run;
  linux_run.tools = BoardFolder(tool);
  linux_run.tools->folder().Write(FamilyOf(tool).user_program, Undefined(tool));
  linux_run.outcome = linux_run.tools->RunTool(tool, "", {}, ArgumentsOf(tool));
  linux_run.log = e2e::release::RunLogBlock(*linux_run.tools, tool);
  Check(c, linux_run);
  std::string shown = WindowTool(tool) ? linux_run.tools->Boxes() : linux_run.outcome.output;
  if (WindowTool(tool)) {
    shown = shown.substr(tool.size() + 1, shown.size() - tool.size() - 2);
    for (size_t at = shown.find("\\n"); at != npos; at = shown.find("\\n", at + 1))
      shown.replace(at, 2, "\n");
  }
  const std::string words = CompilersWords(shown);
  EXPECT_NE(words.find("wait_time"), npos) << shown;
  return words;
}

// The Windows program's run of the case with a recorder that replays the compiler's words (in
// the bytes the compiler of that system would print them) and ends with status 1.
Made ReplayedRun(const Case& c, const std::string& words, const std::string& name = "tools",
                 CodePage code_page = CodePage::k936) {
  const std::string tool = c.tool;
  Made run;
  run.tools = FolderFor(c, Platform::kWindows, name, code_page);
  ConsoleFolder& tools = *run.tools;
  tools.folder().Write(FamilyOf(tool).user_program, Undefined(tool));
  const fs::path replay = tools.folder().scratch() / "compiler-words.txt";
  e2e::WriteBytes(replay, words);
  run.outcome = tools.RunTool(tool, "compile=replay",
                              {"RECORDER_REPLAY=" + e2e::PlatformPath(Platform::kWindows, replay)},
                              ArgumentsOf(tool));
  run.log = e2e::release::RunLogBlock(tools, tool);
  return run;
}

class EndingRunReal : public ::testing::TestWithParam<Platform> {};

TEST_P(EndingRunReal, ACompilersOwnErrorShowsTheLeadAndTheHint) {
  for (const Case& c : endings::Cases()) {
    if (c.cause != Cause::kCompileError) continue;
    SCOPED_TRACE(c.tool);
    const std::string words = LinuxCompilersWords(c);
    if (GetParam() == Platform::kLinux) continue;
    Check(c, ReplayedRun(c, words));
  }
}

// The endings on Windows systems of other code pages (an English Windows, a Traditional Chinese
// one, a Chinese one with the UTF-8 option), from a tool folder whose name goes beyond ASCII in
// that code page: the boxes, the console's pipe and the run log hold exactly what they hold on a
// Chinese Windows, the tools' own texts read from GBK and the system's from its code page. The
// causes that take a step's whole limit, the board or a folder of the longest path are left to
// the pass above: their texts are made of the same pieces.
class EndingRunInCodePage : public ::testing::TestWithParam<CodePage> {
 protected:
  // The tool folder's name: a word of the code page beyond ASCII.
  std::string FolderName() const { return GetParam() == CodePage::k1252 ? u8"Café" : u8"工具"; }
  // How the run log names the code page the tool saw.
  std::string SystemsCodePage() const {
    const char* const numbers[] = {"936", "1252", "950", "65001"};
    return std::string(", code page ") + numbers[static_cast<int>(GetParam())] + "\n";
  }
};

TEST_P(EndingRunInCodePage, EveryCauseShowsItsEnding) {
  for (const Case& c : endings::Cases()) {
    if (!Applies(c, Platform::kWindows)) continue;
    const Cause skipped[] = {Cause::kCompileError,          Cause::kLinkError,
                             Cause::kCompileHangs,          Cause::kNoBoard,
                             Cause::kBoardSilentAfterErase, Cause::kProgramPathTooLong};
    if (std::find(std::begin(skipped), std::end(skipped), c.cause) != std::end(skipped)) continue;
    SCOPED_TRACE(std::string(c.tool) + ": " + c.text);
    const Made m = Make(c, Platform::kWindows, FolderName(), GetParam());
    Check(c, m);
    EXPECT_NE(m.log.find(SystemsCodePage()), npos) << m.log;
  }
}

// A compiler's own error: the tools' lead line and hint (GBK) and the compiler's words in that
// system's code page (the real compiler's, and a line beyond ASCII after them, as a compiler
// names a folder), each read right in the box and the run log; the console's pipe gets the
// lead line in GBK and the words as they came.
TEST_P(EndingRunInCodePage, ACompilersOwnErrorReadsRight) {
  for (const Case& c : endings::Cases()) {
    if (c.cause != Cause::kCompileError) continue;
    const std::string tool = c.tool;
    SCOPED_TRACE(tool);
    const std::string words = LinuxCompilersWords(c) + u8"note: " + FolderName() + "\n";
    const Made m = ReplayedRun(c, e2e::InCodePage(GetParam(), words), FolderName(), GetParam());
    Check(c, m);
    const std::string text = endings::Expand(c.text, "", words, "", 0);
    if (WindowTool(tool)) {
      EXPECT_EQ(m.tools->Boxes(), e2e::BoxLine(tool, Escaped(text)));
    } else {
      const std::string before = text.substr(0, text.size() - words.size());
      const std::string piped =
          e2e::ConsoleBytes(Platform::kWindows, before) + e2e::InCodePage(GetParam(), words) + "\n";
      const std::string output = e2e::WithoutCarriageReturns(m.outcome.output);
      ASSERT_GE(output.size(), piped.size()) << output;
      EXPECT_EQ(output.substr(output.size() - piped.size()), piped);
    }
    CheckShownRecord(tool, m, text, "", false);
    EXPECT_NE(m.log.find(SystemsCodePage()), npos) << m.log;
  }
}

const auto kCodePageName = [](const auto&) { return std::string("windows"); };
INSTANTIATE_TEST_SUITE_P(Cp1252, EndingRunInCodePage, ::testing::Values(CodePage::k1252),
                         kCodePageName);
INSTANTIATE_TEST_SUITE_P(Cp950, EndingRunInCodePage, ::testing::Values(CodePage::k950),
                         kCodePageName);
INSTANTIATE_TEST_SUITE_P(Cp65001, EndingRunInCodePage, ::testing::Values(CodePage::k65001),
                         kCodePageName);

INSTANTIATE_TEST_SUITE_P(Platforms, EndingRunReal, ::testing::ValuesIn(e2e::kPlatforms),
                         e2e::release::kPlatformName);
INSTANTIATE_TEST_SUITE_P(Platforms, EndingRun, ::testing::ValuesIn(e2e::kPlatforms),
                         e2e::release::kPlatformName);

}  // namespace
