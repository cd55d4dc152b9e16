#include "core/ending_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/build_steps.h"
#include "platform/host.h"
#include "tests/support/step_child_command.h"
#include "tests/support/test_util.h"

namespace {

using ending::Ending;
using ending::What;

std::string Child(const std::string& commands) { return StepChildCommand(commands); }

const std::string kName = std::string(STEP_CHILD_NAME) + ".exe";

// The report of a build of the steps, as the console shows it.
std::string ReportOf(const std::vector<build::Step>& steps) {
  StepRunner runner;
  runner.Begin();
  const Ending end = build::RunSteps(&runner, steps);
  EXPECT_TRUE(end.OfStep()) << ending::Describe(end);
  return host::ConsoleBytes(ending::StepReport(end));
}

// A step of the build that is no compiler's, so that its report has no lead line.
build::Step Judged(const std::string& commands, const std::string& output = "",
                   size_t capacity = 4096, unsigned long limit_ms = 10000) {
  return {ending::Step::kConvert, Child(commands), limit_ms, output, true, capacity};
}

// A failed step that printed nothing is named, even when an earlier step printed warnings: the
// line follows the captured text, outside the capacity. A failed step that printed its own
// complaint is reported by that alone.
TEST(StepReport, ASilentFailureIsNamed) {
  const std::string silent =
      host::ConsoleText("程序 " + kName + " 出错退出（退出码 2），没有输出信息。");
  const struct {
    const char* label;
    const char* first;   // the earlier step, which ends well
    const char* second;  // the step that fails
    size_t capacity;
    std::string report;
  } cases[] = {
      {"a silent failure alone", "exit 0", "exit 2", 4096, silent},
      {"warnings, then a silent failure", "print warning\n", "exit 2", 4096, "warning\n" + silent},
      {"a warning without its line end", "print warning", "exit 2", 4096, "warning\n" + silent},
      {"warnings past the capacity", "print 0123456789", "exit 2", 5, "0123\n" + silent},
      {"the failed step's own complaint", "print warning\n", "err error exit 2", 4096,
       "warning\nerror"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ReportOf({Judged(c.first), Judged(c.second, "", c.capacity)}), c.report);
  }
}

// How each kind of a step's ending is named when the step printed nothing.
TEST(StepReport, EveryEndingOfAStepIsNamed) {
  ScratchFolder scratch;
  EXPECT_EQ(ReportOf({{ending::Step::kCompile, "lumo\\no-such-compiler.exe -c main.c", 10000, ""}}),
            host::ConsoleText("无法启动程序 no-such-compiler.exe：找不到该程序或它无法运行。"));
  // The limit in whole seconds, rounded up; said after what the program printed, too.
  EXPECT_EQ(ReportOf({Judged("sleep 60000", "", 4096, 300)}),
            host::ConsoleText("程序 " + kName + " 运行超过 1 秒，已被停止。"));
  EXPECT_EQ(ReportOf({Judged("print compiling sleep 60000", "", 4096, 1000)}),
            "compiling\n" + host::ConsoleText("程序 " + kName + " 运行超过 1 秒，已被停止。"));
  EXPECT_EQ(ReportOf({Judged("exit 0", "ch57x\\download.bin")}),
            host::ConsoleText("程序 " + kName + " 没有生成文件 " +
                              host::NativePath("ch57x\\download.bin") + "。"));
  // Captured text, when the step printed any, is the report.
  EXPECT_EQ(ReportOf({Judged("print warning", "user.elf")}), "warning");
}

// A tool folder so deep that the step's file is past the longest path the system opens: the
// report says so, also after the program's own words, instead of "left no file".
TEST(StepReport, AnOutputPathTooLongToOpenIsSaid) {
  const std::string path = "C:\\" + std::string(host::LongestPath(), 'd') + "\\main.ihx";
  const std::string native = host::NativePath(path);
  const std::string tail =  // its end, as the report names it
      native.size() > 300 ? "..." + native.substr(native.size() - 297) : native;
  const std::string expected = "程序 " + kName + " 生成的文件 " + tail + " 的路径超过 " +
                               std::to_string(host::LongestPath()) +
                               " 个字符，无法打开：请把 LumoBlock 放到路径较短的文件夹里。";
  for (const char* commands : {"exit 0", "print warning\n"}) {
    SCOPED_TRACE(commands);
    const std::string printed = std::string(commands) == "exit 0" ? "" : "warning\n";
    EXPECT_EQ(ReportOf({Judged(commands, path)}), printed + host::ConsoleText(expected));
  }
}

// A compiler's or linker's own error begins with the lead line (the pupil's line when the
// diagnosis found it) and the hint; a compiler that could not start, ran too long or printed
// nothing gets none, nor does a step that is no compiler's.
TEST(StepReport, ACompilersOwnErrorBeginsWithTheLeadLine) {
  Ending e = ending::Of(What::kFailed);
  e.step = ending::Step::kCompile;
  e.program = "sdcc.exe";
  e.status = 1;
  e.printed = true;
  e.report = "main.c:5: error 20: Undefined identifier 'wait_time'\n";
  e.line = 5;
  e.hint = "wait_time 还没有定义：先定义它，或检查名字有没有写错。";
  EXPECT_EQ(ending::StepReport(e).Joined(),
            "编译出错：请按下面的提示修改程序（第 5 行）。\n" + e.hint + "\n" + e.report);
  Ending link = e;
  link.step = ending::Step::kLink;
  link.line = 0;
  link.hint.clear();
  EXPECT_EQ(ending::StepReport(link).Joined(), "链接出错：请按下面的提示修改程序。\n" + e.report);
  for (What what : {What::kTimedOut, What::kNoOutput}) {
    Ending other = e;
    other.what = what;
    EXPECT_EQ(ending::StepReport(other).pieces.front().bytes, e.report) << ending::Describe(other);
  }
  Ending silent = e;
  silent.printed = false;
  silent.report.clear();
  EXPECT_FALSE(ending::CompilersOwnError(silent));
  Ending convert = e;
  convert.step = ending::Step::kConvert;
  EXPECT_FALSE(ending::CompilersOwnError(convert));
}

// The tools' own text stays own; a value that is not plain ASCII is the system's, in its own
// piece, so that each is shown in its own encoding.
TEST(Filled, HolesTakeTheValuesInOrder) {
  const ending::Text ascii = ending::Filled("端口 COM%d 的 %s：%lu%%", {"3", "dev", "12"});
  EXPECT_TRUE(ascii.AllOwn());
  EXPECT_EQ(ascii.Joined(), "端口 COM3 的 dev：12%");
  const ending::Text system = ending::Filled("找不到 %s，无法生成", {"C:\\\xD7\xC0\xC3\xE6"});
  ASSERT_EQ(system.pieces.size(), 3u);
  EXPECT_TRUE(system.pieces[0].own);
  EXPECT_FALSE(system.pieces[1].own);
  EXPECT_EQ(system.pieces[1].bytes, "C:\\\xD7\xC0\xC3\xE6");
  EXPECT_TRUE(system.pieces[2].own);
  // A hole without a value stays as it is.
  EXPECT_EQ(ending::Filled("%s and %s", {"one"}).Joined(), "one and %s");
}

// The characters a folder's name may not hold are named in the tools' own words ("或" is
// GBK, not the system's code page): the whole text is one of ours.
TEST(Filled, TheFolderNamesCharactersAreOurText) {
  Ending e;
  e.what = ending::What::kFolderNameUnusable;
  e.path = "%;";
  const ending::Text text = ending::Render({}, e).text;
  EXPECT_TRUE(text.AllOwn());
  EXPECT_NE(text.Joined().find("% \xBB\xF2 ;"), std::string::npos);
}

// The first row that names the ending (and its step, where the row names one) decides, in the
// tables' order; the rows of every tool come last.
TEST(Render, TheFirstMatchingRowDecides) {
  using ending::Fill;
  using ending::Row;
  using ending::Step;
  using ending::Words;
  const Row table[] = {
      {What::kStepEnding, Step::kCompile, "compile failed", Words::kStepReport},
      {What::kStepEnding, Step::kNone, "a step failed", Words::kStepReport},
      {What::kPortTaken, Step::kNone, nullptr, Words::kText, "COM%d taken", "(COM%d: close it)",
       Fill::kPort, true, "again"},
  };
  const ending::Table tables = ending::TableOf(table);
  Ending compile = ending::Of(What::kFailed);
  compile.step = Step::kCompile;
  compile.report = "main.c:3: error";
  compile.printed = true;
  EXPECT_STREQ(ending::Render({tables}, compile).status, "compile failed");
  EXPECT_EQ(ending::Render({tables}, compile).text.Joined(),
            "编译出错：请按下面的提示修改程序。\nmain.c:3: error");
  Ending link = compile;
  link.step = Step::kLink;
  EXPECT_STREQ(ending::Render({tables}, link).status, "a step failed");

  const ending::Shown taken = ending::Render({tables}, ending::AtPort(What::kPortTaken, 12));
  EXPECT_EQ(taken.text.Joined(), "COM12 taken\n(COM12: close it)");
  EXPECT_TRUE(taken.port_help);
  EXPECT_STREQ(taken.status_after, "again");

  // Before the shared port rows, and after them.
  EXPECT_EQ(ending::Render({tables, ending::kPortRows}, ending::AtPort(What::kPortTaken, 3))
                .text.Joined(),
            "COM3 taken\n(COM3: close it)");
  EXPECT_EQ(ending::Render({ending::kPortRows, tables}, ending::AtPort(What::kPortTaken, 3))
                .text.Joined(),
            "COM3 没有发现，或被其它设备占用\n（COM3 正被其它程序使用，请关掉它）");

  // The rows of every tool: a close shows nothing, a font file is named.
  EXPECT_TRUE(ending::Render({tables}, ending::Of(What::kClosed)).text.empty());
  EXPECT_EQ(ending::Render({}, ending::WithPath(What::kFontMissing, "HZK32")).text.Joined(),
            "找不到字库文件 HZK32，汉字无法显示，没有编译。");
  // No row: nothing to show, but a step's ending still shows its report.
  EXPECT_TRUE(ending::Render({tables}, ending::Of(What::kNoBoard)).text.empty());
  EXPECT_EQ(ending::Render({}, link).text.Joined(),
            "链接出错：请按下面的提示修改程序。\nmain.c:3: error");
}

}  // namespace
