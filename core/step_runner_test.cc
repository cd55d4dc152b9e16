#include "core/step_runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/command_line.h"
#include "platform/host.h"
#include "tests/support/step_child_command.h"
#include "tests/support/test_util.h"

namespace {

std::string Child(const std::string& commands) { return StepChildCommand(commands); }

std::string Alphabet(size_t count) {
  std::string text;
  for (size_t k = 0; text.size() < count; ++k) text += static_cast<char>('a' + (k % 65536) % 26);
  return text;
}

TEST(StepRunner, OutputOfAllStepsInTheOrderWritten) {
  StepRunner runner;
  runner.Begin();
  const StepOutcome compile = runner.Run(Child("print warning1 err warning2 print .\n"), 10000);
  EXPECT_FALSE(compile.Failed());
  const StepOutcome link = runner.Run(Child("err undefined exit 1"), 10000);
  EXPECT_TRUE(link.Failed());
  EXPECT_EQ(link.exit_code, 1);
  EXPECT_EQ(runner.ReadCapture(4096), "warning1warning2.\nundefined");
  EXPECT_EQ(runner.ReadCapture(4096), "");  // nothing more, and at once
}

TEST(StepRunner, ReportsStopAtTheCapacityAndAtAZeroByte) {
  StepRunner runner;
  runner.Begin();
  runner.Run(Child("out 20000"), 10000);
  EXPECT_EQ(runner.ReadCapture(14096), Alphabet(14095));
  EXPECT_EQ(runner.ReadCapture(4096), Alphabet(14095 + 4095).substr(14095));

  StepRunner zero;
  zero.Begin();
  zero.Run(Child("print abc zero print def"), 10000);
  EXPECT_EQ(zero.ReadCapture(4096), "abc");
}

TEST(StepRunner, FloodOfOutputNeverStallsTheChild) {
  StepRunner runner;
  runner.Begin();
  const auto start = std::chrono::steady_clock::now();
  const StepOutcome outcome = runner.Run(Child("out 52428800 print done"), process::kInfinite);
  EXPECT_FALSE(outcome.Failed());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(runner.ReadCapture(4096), Alphabet(4095));
}

TEST(StepRunner, MissingProgramIsReportedByName) {
  StepRunner runner;
  runner.Begin();
  const StepOutcome outcome = runner.Run("lumo\\no-such-compiler.exe -c main.c", 10000);
  EXPECT_FALSE(outcome.started);
  EXPECT_TRUE(outcome.Failed());
  EXPECT_EQ(runner.FailureReport(4096),
            host::ConsoleText("无法启动程序 no-such-compiler.exe：找不到该程序或它无法运行。"));
}

// The processes a step's child starts end with the step. Each grandchild marks its start, so
// that a test whose grandchild never ran cannot pass.
TEST(StepRunner, ChildrenEndWithTheirStep) {
  ScratchFolder folder;
  StepRunner runner;
  runner.Begin();
  // A child that leaves a process behind, which would create a file a second later.
  EXPECT_FALSE(runner.Run(Child("spawn touch left.txt sleep 1000 touch late.txt"), 10000).Failed());
  // A child that hangs is ended at its limit, with the process it started.
  const auto start = std::chrono::steady_clock::now();
  const StepOutcome hung =
      runner.Run(Child("spawnhang touch hung.txt sleep 1000 touch later.txt"), 1000);
  EXPECT_TRUE(hung.timed_out);
  const StepOutcome sleeper = runner.Run(Child("sleep 60000"), 300);
  EXPECT_TRUE(sleeper.timed_out);
  EXPECT_TRUE(sleeper.Failed());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_TRUE(std::filesystem::exists("left.txt"));
  EXPECT_TRUE(std::filesystem::exists("hung.txt"));
  EXPECT_FALSE(std::filesystem::exists("late.txt"));
  EXPECT_FALSE(std::filesystem::exists("later.txt"));
  EXPECT_EQ(runner.FailureReport(4096), host::ConsoleText("程序 " + std::string(STEP_CHILD_NAME) +
                                                          ".exe 运行超过 300 毫秒，已被停止。"));
}

// A process the child started keeps the step's output open after the child's end: the step
// ends with its child all the same, even without a limit, and keeps what was written.
TEST(StepRunner, AnOutputHeldOpenDoesNotHoldTheStep) {
  ScratchFolder folder;
  StepRunner runner;
  runner.Begin();
  const auto start = std::chrono::steady_clock::now();
  const StepOutcome step =
      runner.Run(Child("print before spawn touch holder.txt sleep 20000"), process::kInfinite);
  EXPECT_FALSE(step.Failed());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
  EXPECT_TRUE(std::filesystem::exists("holder.txt"));
  EXPECT_EQ(runner.ReadCapture(4096), "before");
}

TEST(StepRunner, SilentFailureIsNamed) {
  StepRunner runner;
  runner.Begin();
  EXPECT_EQ(runner.Run(Child("exit 3"), 10000).exit_code, 3);
  EXPECT_EQ(runner.FailureReport(4096),
            host::ConsoleText("程序 " + std::string(STEP_CHILD_NAME) +
                              ".exe 出错退出（退出码 3），没有输出信息。"));
}

TEST(StepRunner, MissingOutputIsNamedWhenNothingWasPrinted) {
  StepRunner runner;
  runner.Begin();
  const std::string line = Child("exit 0");
  EXPECT_FALSE(runner.Run(line, 10000).Failed());
  runner.OutputMissing(line, "ch57x\\download.bin");
  EXPECT_EQ(runner.FailureReport(4096),
            host::ConsoleText("程序 " + std::string(STEP_CHILD_NAME) + ".exe 没有生成文件 " +
                              host::NativePath("ch57x\\download.bin") + "。"));
  // Captured text, when there is any, is the report.
  runner.Begin();
  EXPECT_FALSE(runner.Run(Child("print warning"), 10000).Failed());
  runner.OutputMissing(line, "user.elf");
  EXPECT_EQ(runner.FailureReport(4096), "warning");
}

// A failed step that printed nothing is named even when an earlier step printed warnings:
// the line follows the captured text, outside the capacity; a failed step that printed its
// own complaint is reported by that alone.
TEST(StepRunner, ASilentFailureAfterWarningsIsNamed) {
  const std::string name = std::string(STEP_CHILD_NAME) + ".exe";
  const std::string silent =
      host::ConsoleText("程序 " + name + " 出错退出（退出码 2），没有输出信息。");
  const struct {
    const char* label;
    const char* first;   // the earlier step, which ends well
    const char* second;  // the step that fails
    size_t capacity;
    std::string report;
  } cases[] = {
      {"warnings, then a silent failure", "print warning\n", "exit 2", 4096, "warning\n" + silent},
      {"a warning without its line end", "print warning", "exit 2", 4096, "warning\n" + silent},
      {"warnings past the capacity", "print 0123456789", "exit 2", 5, "0123\n" + silent},
      {"the failed step's own complaint", "print warning\n", "err error exit 2", 4096,
       "warning\nerror"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    StepRunner runner;
    runner.Begin();
    EXPECT_FALSE(runner.Run(Child(c.first), 10000).Failed());
    EXPECT_TRUE(runner.Run(Child(c.second), 10000).Failed());
    EXPECT_EQ(runner.FailureReport(c.capacity), c.report);
  }
}

// A tool folder so deep that the step's file is past the longest path the system opens: the
// report says so, also after the program's own words, instead of "left no file".
TEST(StepRunner, AnOutputPathTooLongToOpenIsSaid) {
  const std::string path = "C:\\" + std::string(host::LongestPath(), 'd') + "\\main.ihx";
  const std::string native = host::NativePath(path);
  const std::string tail =  // its end, as the report names it
      native.size() > 300 ? "..." + native.substr(native.size() - 297) : native;
  const std::string expected = "程序 " + std::string(STEP_CHILD_NAME) + ".exe 生成的文件 " + tail +
                               " 的路径超过 " + std::to_string(host::LongestPath()) +
                               " 个字符，无法打开：请把 LumoBlock 放到路径较短的文件夹里。";
  for (const char* commands : {"exit 0", "print warning\n"}) {
    SCOPED_TRACE(commands);
    StepRunner runner;
    runner.Begin();
    const std::string line = Child(commands);
    EXPECT_FALSE(runner.Run(line, 10000).Failed());
    runner.OutputMissing(line, path);
    const std::string printed = std::string(commands) == "exit 0" ? "" : "warning\n";
    EXPECT_EQ(runner.FailureReport(4096), printed + host::ConsoleText(expected));
  }
}

TEST(SplitCommandLine, WindowsRules) {
  const struct {
    const char* line;
    std::vector<std::string> args;
  } cases[] = {
      {"a b  c", {"a", "b", "c"}},
      {"\"C:\\Program Files\\x.exe\" -o \"a b\"", {"C:\\Program Files\\x.exe", "-o", "a b"}},
      {"p -L\"ch32v103\\lib\"   --specs=x", {"p", "-Lch32v103\\lib", "--specs=x"}},
      {"p a\\\\\\\"b c\\\\\"d e\"", {"p", "a\\\"b", "c\\d e"}},
      {"p a\\\\b \"\"\"\"", {"p", "a\\\\b", "\""}},
      {"C:\\dir\\\\p.exe \"\" x", {"C:\\dir\\\\p.exe", "", "x"}},
      {"  \t", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(SplitCommandLine(c.line), c.args);
  }
}

}  // namespace
