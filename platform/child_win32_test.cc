// What Wine cannot show of the step's child on Windows, through the platform's seams: Wine
// nests job objects as Windows 8 and later do, so the Windows 7 refusal to put a program that
// already runs in a job into a second one is made here, and the creation flags are read back.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/internal.h"
#include "platform/process.h"
#include "tests/support/step_child_command.h"
#include "tests/support/test_util.h"

namespace {

struct Text : process::OutputSink {
  void Append(const char* bytes, size_t count) override { text.append(bytes, count); }
  std::string text;
};

class WithoutJob : public ::testing::Test {
 protected:
  void SetUp() override { process::seams::SetJobAssignmentFails(true); }
  void TearDown() override { process::seams::SetJobAssignmentFails(false); }
};

// A hung compiler with a process of its own: both end at the limit, found by their parent.
TEST_F(WithoutJob, AHungChildAndItsChildEndAtTheLimit) {
  ScratchFolder folder;
  Text output;
  const auto start = std::chrono::steady_clock::now();
  const ending::Ending end = process::RunChild(
      StepChildCommand("print compiling spawnhang touch grandchild.txt sleep 1500 touch late.txt"),
      1000, &output);
  EXPECT_EQ(end.what, ending::What::kTimedOut);
  EXPECT_EQ(end.limit_ms, 1000u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
  EXPECT_EQ(output.text, "compiling");
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  EXPECT_TRUE(std::filesystem::exists("grandchild.txt"));
  EXPECT_FALSE(std::filesystem::exists("late.txt"));
}

// A child that ended and left a process behind: the step ends at once, the process with it.
TEST_F(WithoutJob, WhatAChildLeftBehindEndsWithTheStep) {
  ScratchFolder folder;
  Text output;
  const auto start = std::chrono::steady_clock::now();
  const ending::Ending end =
      process::RunChild(StepChildCommand("spawn touch grandchild.txt sleep 1500 touch late.txt"),
                        process::kInfinite, &output);
  EXPECT_EQ(end.what, ending::What::kOk);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  EXPECT_TRUE(std::filesystem::exists("grandchild.txt"));
  EXPECT_FALSE(std::filesystem::exists("late.txt"));
}

// Hidden and without a console window of its own (Windows Terminal may show a console child
// that is only started hidden), started suspended until it sits in its job; the capture is
// the same as ever.
TEST(ChildStart, NoWindowAndSuspended) {
  Text output;
  const ending::Ending end =
      process::RunChild(StepChildCommand("print out err err exit 3"), 10000, &output);
  EXPECT_EQ(end.what, ending::What::kFailed);
  EXPECT_EQ(end.status, 3);
  EXPECT_EQ(output.text, "outerr");
  const unsigned long flags = process::seams::LastCreationFlags();
  EXPECT_TRUE(flags & CREATE_NO_WINDOW);
  EXPECT_TRUE(flags & CREATE_SUSPENDED);
}

}  // namespace
