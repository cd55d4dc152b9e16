#include "core/build_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/step_child_command.h"
#include "tests/support/test_util.h"

namespace {

std::string Child(const std::string& commands) { return StepChildCommand(commands); }

build::Step Judged(const std::string& commands, const std::string& output, size_t capacity = 4096) {
  return {Child(commands), 10000, output, true, capacity};
}

build::Step Unjudged(const std::string& commands) { return {Child(commands), 10000, "", false}; }

// Each step touches a file of its own, so that the files show which steps ran.
TEST(BuildSteps, EndingsOfATable) {
  const struct {
    const char* label;
    std::vector<build::Step> steps;
    bool built;
    size_t failed;
    std::vector<size_t> started;
    std::vector<size_t> passed;
    std::vector<std::string> ran;  // the files the steps left
    std::string report;            // the start of the report
  } cases[] = {
      {"every step passes",
       {Judged("print a touch one.o", "one.o"), Judged("print b touch two.bin", "two.bin")},
       true,
       build::Result::kNone,
       {0, 1},
       {0, 1},
       {"one.o", "two.bin"},
       ""},
      {"a failed step stops the build and is reported",
       {Judged("err broken exit 1", "one.o"), Judged("touch two.bin", "two.bin")},
       false,
       0,
       {0},
       {},
       {},
       "broken"},
      {"a step that ended well but left no file",
       {Judged("print fine", "one.o"), Judged("touch two.bin", "two.bin")},
       false,
       0,
       {0},
       {},
       {},
       "fine"},
      {"an unjudged failure still lets the next step run, which then fails",
       {Unjudged("err compile-error exit 1"), Judged("err link-error touch two.elf", "two.elf")},
       false,
       1,
       {0, 1},
       {},
       {"two.elf"},
       "compile-errorlink-error"},
      {"an unjudged step that passed counts for nothing",
       {Unjudged("touch one.o"), Judged("touch two.elf", "two.elf")},
       true,
       build::Result::kNone,
       {0, 1},
       {1},
       {"one.o", "two.elf"},
       ""},
      {"the failed step's own capacity bounds its report",
       {Judged("print 0123456789 exit 2", "one.o", 5)},
       false,
       0,
       {0},
       {},
       {},
       "0123"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchFolder scratch;
    StepRunner runner;
    runner.Begin();
    std::vector<size_t> started, passed;
    const build::Result result = build::RunSteps(
        &runner, c.steps, [&](size_t i) { passed.push_back(i); }, nullptr,
        [&](size_t i) { started.push_back(i); });
    EXPECT_EQ(result.built, c.built);
    EXPECT_EQ(result.failed, c.failed);
    EXPECT_EQ(started, c.started);
    EXPECT_EQ(passed, c.passed);
    for (const char* file : {"one.o", "two.bin", "two.elf"}) {
      const bool expected = std::find(c.ran.begin(), c.ran.end(), file) != c.ran.end();
      EXPECT_EQ(std::filesystem::exists(file), expected) << file;
    }
    if (c.built) {
      EXPECT_EQ(result.report, "");
    } else {
      EXPECT_EQ(result.report.substr(0, std::string(c.report).size()), c.report);
    }
  }
}

// A close during a step stops the build once the step has returned: no later step runs and
// nothing is reported.
TEST(BuildSteps, AClosedToolStopsAfterTheRunningStep) {
  ScratchFolder scratch;
  StepRunner runner;
  runner.Begin();
  int asked = 0;
  const build::Result result = build::RunSteps(
      &runner,
      {Judged("err broken exit 1 touch one.o", "one.o"), Judged("touch two.bin", "two.bin")},
      nullptr, [&] { return ++asked >= 1; });
  EXPECT_TRUE(result.stopped);
  EXPECT_FALSE(result.built);
  EXPECT_EQ(result.report, "");
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(std::filesystem::exists("two.bin"));
}

// A file that is missing is named by the report when the step printed nothing.
TEST(BuildSteps, AMissingFileIsNamed) {
  ScratchFolder scratch;
  StepRunner runner;
  runner.Begin();
  const build::Result result = build::RunSteps(&runner, {Judged("exit 0", "lost.hex")});
  EXPECT_FALSE(result.built);
  EXPECT_NE(result.report.find("lost.hex"), std::string::npos) << result.report;
}

}  // namespace
