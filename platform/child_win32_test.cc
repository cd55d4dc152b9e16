// What Wine cannot show of the step's child on Windows, through the platform's seams: Wine
// nests job objects as Windows 8 and later do, so the Windows 7 refusal to put a program that
// already runs in a job into a second one is made here; the list of inherited handles is
// refused here as a system without it would; and the creation flags are read back.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "platform/console_win32.h"
#include "platform/host.h"
#include "platform/internal.h"
#include "platform/process.h"
#include "tests/support/step_child_command.h"
#include "tests/support/test_util.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Text : process::OutputSink {
  void Append(const char* bytes, size_t count) override { text.append(bytes, count); }
  std::string text;
};

// The step child's commands for a process tree, each of which touches grandchild.txt when it
// has started and late.txt after the step has been judged, unless it was ended with the step.
struct Tree {
  const char* name;
  const char* commands;
  unsigned long limit_ms;
  ending::What what;
};

const Tree kTrees[] = {
    // A hung compiler with a process of its own: both end at the limit.
    {"a hung child and its child",
     "print compiling spawnhang touch grandchild.txt sleep 1500 touch late.txt", 1000,
     ending::What::kTimedOut},
    // A child that ended and left a process behind: the step ends at once, the process with it.
    {"what an ended child left", "spawn touch grandchild.txt sleep 1500 touch late.txt",
     process::kInfinite, ending::What::kOk},
    // A hung child whose child started a process and ended long before the limit: the process
    // below the ended one is ended at the limit too (it was seen while its parent ran).
    {"a process below an ended one",
     "spawnhang spawn touch grandchild.txt sleep 2500 touch late.txt", 2000,
     ending::What::kTimedOut},
};

class WithoutJob : public ::testing::Test {
 protected:
  void SetUp() override { process::seams::SetJobAssignmentFails(true); }
  void TearDown() override {
    process::seams::SetJobAssignmentFails(false);
    process::seams::ForgetStop();
  }
};

TEST_F(WithoutJob, EveryProcessOfTheTreeEndsWithTheStep) {
  for (const Tree& tree : kTrees) {
    SCOPED_TRACE(tree.name);
    ScratchFolder folder;
    Text output;
    const auto start = Clock::now();
    const ending::Ending end =
        process::RunChild(StepChildCommand(tree.commands), tree.limit_ms, &output);
    EXPECT_EQ(end.what, tree.what);
    if (tree.what == ending::What::kTimedOut) {
      EXPECT_EQ(end.limit_ms, tree.limit_ms);
    }
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(tree.limit_ms == process::kInfinite
                                                                  ? 3000
                                                                  : tree.limit_ms + 2000));
    if (std::string(tree.commands).rfind("print compiling", 0) == 0) {
      EXPECT_EQ(output.text, "compiling");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    EXPECT_TRUE(std::filesystem::exists("grandchild.txt"));
    EXPECT_FALSE(std::filesystem::exists("late.txt"));
  }
}

// Ctrl+C, Ctrl+Break or the console's close during a hung compile, in the job and without it:
// the console's handler ends the step's tree at once (and declines the event, so that the
// system then ends the tool), the step says it was closed, and nothing of it is left running.
TEST_F(WithoutJob, TheConsolesBreakEndsTheRunningTreeInBothPaths) {
  for (const bool job : {true, false}) {
    SCOPED_TRACE(job ? "in its job" : "without a job");
    process::seams::SetJobAssignmentFails(!job);
    ScratchFolder folder;
    Text output;
    const auto start = Clock::now();
    auto running = std::async(std::launch::async, [&output] {
      return process::RunChild(
          StepChildCommand("spawnhang spawn touch grandchild.txt sleep 2000 touch late.txt"), 30000,
          &output);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_FALSE(host::WorkInterrupted());
    EXPECT_FALSE(console_win32::EndStepOnBreak(CTRL_C_EVENT));
    EXPECT_TRUE(host::WorkInterrupted());
    const ending::Ending end = running.get();
    EXPECT_EQ(end.what, ending::What::kClosed);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(4000));
    // A step started after the break ends as it starts.
    EXPECT_EQ(
        process::RunChild(StepChildCommand("sleep 3000 touch after.txt"), 30000, &output).what,
        ending::What::kClosed);
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    EXPECT_TRUE(std::filesystem::exists("grandchild.txt"));
    EXPECT_FALSE(std::filesystem::exists("late.txt"));
    EXPECT_FALSE(std::filesystem::exists("after.txt"));
    process::seams::ForgetStop();
  }
}

// Hidden and without a console window of its own (Windows Terminal may show a console child
// that is only started hidden), started suspended until it sits in its job, with a start-up
// block of its own: standard input is the null device, and only the pipe and that device are
// inherited. An inheritable handle of this program (a host's pipe, say) reaches no child
// while the system takes the list of handles; without the list it is inherited as before. The
// capture is the same either way.
TEST(ChildStart, ABlockOfItsOwnWithTheTwoHandlesOnly) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  const HANDLE event = CreateEventA(&inherited, TRUE, TRUE, nullptr);
  ASSERT_NE(event, nullptr);
  const std::string value = std::to_string(reinterpret_cast<uintptr_t>(event));
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "the list refused" : "the list taken");
    process::seams::SetHandleListRefused(refused);
    Text output;
    const ending::Ending end = process::RunChild(
        StepChildCommand("print out err err stdin event " + value + " exit 3"), 10000, &output);
    process::seams::SetHandleListRefused(false);
    EXPECT_EQ(end.what, ending::What::kFailed);
    EXPECT_EQ(end.status, 3);
    EXPECT_EQ(output.text, std::string("outerrstdin 0") + (refused ? "set" : "not there"));
    const unsigned long flags = process::seams::LastCreationFlags();
    EXPECT_TRUE(flags & CREATE_NO_WINDOW);
    EXPECT_TRUE(flags & CREATE_SUSPENDED);
    EXPECT_FALSE(flags & CREATE_DEFAULT_ERROR_MODE);  // the tool's error mode is handed down
    EXPECT_EQ((flags & EXTENDED_STARTUPINFO_PRESENT) != 0, !refused);
  }
  CloseHandle(event);
}

// A program that crashes ends its step at once with the tools' error mode, which Windows hands
// down to the programs the tool starts (no system box waits for a click), and the step names
// the crash by its exception code; a program's own status, negative ones too, is a failure,
// and so is the end that Ctrl+C gives. Wine hands no error mode down and starts its debugger
// for a crashing program: the test's run keeps it away (WINEDLLOVERRIDES,
// platform/CMakeLists.txt), as the mode keeps Windows' box away.
TEST(ChildEnd, ACrashIsToldFromAFailure) {
  host::BeginTool();
  const UINT mode = SetErrorMode(0);
  SetErrorMode(mode);
  const UINT boxes_off = SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX;
  EXPECT_EQ(mode & boxes_off, boxes_off);
  const struct {
    const char* commands;
    ending::What what;
    unsigned int status;
  } cases[] = {
      {"print before crash", ending::What::kCrashed, 0xC0000005u},            // access violation
      {"print before exit 0xC00000FD", ending::What::kCrashed, 0xC00000FDu},  // stack overflow
      {"print before exit 0xC0000409", ending::What::kCrashed, 0xC0000409u},  // buffer overrun
      {"print before exit 0x80000003", ending::What::kCrashed, 0x80000003u},  // breakpoint
      {"print before exit -1", ending::What::kFailed, 0xFFFFFFFFu},
      {"print before exit 0xC000013A", ending::What::kFailed, 0xC000013Au},  // Ctrl+C
      {"print before exit 3", ending::What::kFailed, 3u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commands);
    Text output;
    const auto start = Clock::now();
    const ending::Ending end = process::RunChild(StepChildCommand(c.commands), 30000, &output);
    EXPECT_EQ(end.what, c.what);
    EXPECT_EQ(static_cast<unsigned int>(end.status), c.status);
    EXPECT_EQ(output.text.rfind("before", 0), 0u) << output.text;
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(5000));
  }
}

}  // namespace
