#include "core/step_runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "base/command_line.h"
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
  const ending::Ending compile = runner.Run(Child("print warning1 err warning2 print .\n"), 10000);
  EXPECT_TRUE(compile.ok());
  EXPECT_EQ(compile.own_text, "warning1warning2.\n");
  const ending::Ending link = runner.Run(Child("err undefined exit 1"), 10000);
  EXPECT_EQ(link.what, ending::What::kFailed);
  EXPECT_EQ(link.status, 1);
  EXPECT_EQ(link.program, std::string(STEP_CHILD_NAME) + ".exe");
  EXPECT_EQ(link.own_text, "undefined");  // its own words only
  EXPECT_TRUE(link.printed);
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
  const ending::Ending outcome = runner.Run(Child("out 52428800 print done"), process::kInfinite);
  EXPECT_TRUE(outcome.ok());
  EXPECT_EQ(outcome.own_text.size(), StepRunner::kOwnTextBytes);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(runner.ReadCapture(4096), Alphabet(4095));
}

TEST(StepRunner, AMissingProgramCannotStart) {
  StepRunner runner;
  runner.Begin();
  const ending::Ending outcome = runner.Run("lumo\\no-such-compiler.exe -c main.c", 10000);
  EXPECT_EQ(outcome.what, ending::What::kCannotStart);
  EXPECT_EQ(outcome.program, "no-such-compiler.exe");
  EXPECT_FALSE(outcome.printed);
}

// The processes a step's child starts end with the step. Each grandchild marks its start, so
// that a test whose grandchild never ran cannot pass.
TEST(StepRunner, ChildrenEndWithTheirStep) {
  ScratchFolder folder;
  StepRunner runner;
  runner.Begin();
  // A child that leaves a process behind, which would create a file a second later.
  EXPECT_TRUE(runner.Run(Child("spawn touch left.txt sleep 1000 touch late.txt"), 10000).ok());
  // A child that hangs is ended at its limit, with the process it started.
  const auto start = std::chrono::steady_clock::now();
  const ending::Ending hung =
      runner.Run(Child("spawnhang touch hung.txt sleep 1000 touch later.txt"), 1000);
  EXPECT_EQ(hung.what, ending::What::kTimedOut);
  const ending::Ending sleeper = runner.Run(Child("sleep 60000"), 300);
  EXPECT_EQ(sleeper.what, ending::What::kTimedOut);
  EXPECT_EQ(sleeper.limit_ms, 300u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_TRUE(std::filesystem::exists("left.txt"));
  EXPECT_TRUE(std::filesystem::exists("hung.txt"));
  EXPECT_FALSE(std::filesystem::exists("late.txt"));
  EXPECT_FALSE(std::filesystem::exists("later.txt"));
}

// A process the child started keeps the step's output open after the child's end: the step
// ends with its child all the same, even without a limit, and keeps what was written.
TEST(StepRunner, AnOutputHeldOpenDoesNotHoldTheStep) {
  ScratchFolder folder;
  StepRunner runner;
  runner.Begin();
  const auto start = std::chrono::steady_clock::now();
  const ending::Ending step =
      runner.Run(Child("print before spawn touch holder.txt sleep 20000"), process::kInfinite);
  EXPECT_TRUE(step.ok());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
  EXPECT_TRUE(std::filesystem::exists("holder.txt"));
  EXPECT_EQ(runner.ReadCapture(4096), "before");
}

#ifndef _WIN32
// A tool killed while a step runs (kill -9, which it cannot catch) takes the step with it: the
// child and what the child started, which would otherwise go on writing into the folder after
// the tool is gone. Windows has the job object for this; its own test is the job's.
TEST(StepRunner, AStepEndsWithAKilledTool) {
  const struct {
    const char* what;
    const char* commands;
  } cases[] = {
      {"the step's child", "touch started.txt sleep 1000 touch late.txt"},
      {"a process it started", "spawnhang touch started.txt sleep 1000 touch late.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder;
    const pid_t tool = fork();
    ASSERT_GE(tool, 0);
    if (tool == 0) {
      StepRunner runner;
      runner.Begin();
      runner.Run(Child(c.commands), process::kInfinite);
      _exit(0);
    }
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists("started.txt") && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(tool, SIGKILL);
    waitpid(tool, nullptr, 0);
    EXPECT_TRUE(std::filesystem::exists("started.txt"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(std::filesystem::exists("late.txt"));
  }
}
#endif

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
