#include "core/build_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host.h"
#include "tests/support/step_child_command.h"
#include "tests/support/test_util.h"

namespace {

std::string Child(const std::string& commands) { return StepChildCommand(commands); }

build::Step Judged(const std::string& commands, const std::string& output, size_t capacity = 4096) {
  return {ending::Step::kLink, Child(commands), 10000, output, true, capacity};
}

build::Step Unjudged(const std::string& commands) {
  return {ending::Step::kCompile, Child(commands), 10000, "", false};
}

constexpr size_t kNone = static_cast<size_t>(-1);

// Each step touches a file of its own, so that the files show which steps ran.
TEST(BuildSteps, EndingsOfATable) {
  const struct {
    const char* label;
    std::vector<build::Step> steps;
    ending::What what;
    size_t failed;  // the index of the step whose ending it is
    std::vector<size_t> started;
    std::vector<size_t> passed;
    std::vector<std::string> ran;  // the files the steps left
    std::string report;            // the start of the report
    std::string own_text;          // the failed step's own words
  } cases[] = {
      {"every step passes",
       {Judged("print a touch one.o", "one.o"), Judged("print b touch two.bin", "two.bin")},
       ending::What::kOk,
       kNone,
       {0, 1},
       {0, 1},
       {"one.o", "two.bin"},
       "",
       ""},
      {"a failed step stops the build and is reported",
       {Judged("err broken exit 1", "one.o"), Judged("touch two.bin", "two.bin")},
       ending::What::kFailed,
       0,
       {0},
       {},
       {},
       "broken",
       "broken"},
      {"a step that ended well but left no file",
       {Judged("print fine", "one.o"), Judged("touch two.bin", "two.bin")},
       ending::What::kNoOutput,
       0,
       {0},
       {},
       {},
       "fine",
       "fine"},
      // The link's complaint about the missing object is no news: the build ends as the
      // compile's failure, with the whole capture as its report.
      {"an unjudged failure still lets the next step run, and is the build's ending",
       {Unjudged("err compile-error exit 1"), Judged("err link-error touch two.elf", "two.elf")},
       ending::What::kFailed,
       0,
       {0, 1},
       {},
       {"two.elf"},
       "compile-errorlink-error",
       "compile-error"},
      {"an unjudged step past its limit is named as such",
       {{ending::Step::kCompile, Child("print slow sleep 5000"), 300, "", false},
        Judged("err link-error exit 1", "two.elf")},
       ending::What::kTimedOut,
       0,
       {0, 1},
       {},
       {},
       "slowlink-error",
       "slow"},
      {"an unjudged step that passed counts for nothing",
       {Unjudged("touch one.o"), Judged("touch two.elf", "two.elf")},
       ending::What::kOk,
       kNone,
       {0, 1},
       {1},
       {"one.o", "two.elf"},
       "",
       ""},
      {"the failed step's own capacity bounds its report",
       {Judged("print 0123456789 exit 2", "one.o", 5)},
       ending::What::kFailed,
       0,
       {0},
       {},
       {},
       "0123",
       "0123456789"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchFolder scratch;
    StepRunner runner;
    runner.Begin();
    std::vector<size_t> started, passed;
    const ending::Ending result = build::RunSteps(
        &runner, c.steps,
        {[&](size_t i) { started.push_back(i); }, nullptr, [&](size_t i) { passed.push_back(i); }});
    EXPECT_EQ(result.what, c.what);
    if (c.failed != kNone) {
      EXPECT_EQ(result.step, c.steps[c.failed].kind);
      EXPECT_EQ(result.program, std::string(STEP_CHILD_NAME) + ".exe");
    }
    EXPECT_EQ(result.own_text, c.own_text);
    EXPECT_EQ(started, c.started);
    EXPECT_EQ(passed, c.passed);
    for (const char* file : {"one.o", "two.bin", "two.elf"}) {
      const bool expected = std::find(c.ran.begin(), c.ran.end(), file) != c.ran.end();
      EXPECT_EQ(std::filesystem::exists(file), expected) << file;
    }
    EXPECT_EQ(result.report, c.report);
  }
}

// A close during a step stops the build once the step has returned: no later step runs and
// nothing is reported.
TEST(BuildSteps, AClosedToolStopsAfterTheRunningStep) {
  ScratchFolder scratch;
  StepRunner runner;
  runner.Begin();
  int asked = 0;
  const ending::Ending result = build::RunSteps(
      &runner,
      {Judged("err broken exit 1 touch one.o", "one.o"), Judged("touch two.bin", "two.bin")},
      {nullptr, [&] { return ++asked >= 1; }, nullptr});
  EXPECT_EQ(result.what, ending::What::kClosed);
  EXPECT_EQ(result.report, "");
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(std::filesystem::exists("two.bin"));
}

// A file that is missing is the step's ending, named in the platform's own path form; past
// the longest path the system opens, it is that.
TEST(BuildSteps, AMissingFileIsNamed) {
  ScratchFolder scratch;
  StepRunner runner;
  runner.Begin();
  const ending::Ending lost = build::RunSteps(&runner, {Judged("exit 0", "out\\lost.hex")});
  EXPECT_EQ(lost.what, ending::What::kNoOutput);
  EXPECT_EQ(lost.path, host::NativePath("out\\lost.hex"));
  const std::string deep = "C:\\" + std::string(host::LongestPath(), 'd') + "\\main.ihx";
  const ending::Ending too_long = build::RunSteps(&runner, {Judged("exit 0", deep)});
  EXPECT_EQ(too_long.what, ending::What::kOutputPathTooLong);
  EXPECT_EQ(too_long.path, host::NativePath(deep));
}

}  // namespace
