// Two runs at once in one tool folder, as a double click starts them, on Linux and for the
// Windows programs under Wine: the second ends at once with its message and touches nothing
// (the program it would read is the one the first run has prepared), and both runs' blocks of
// the run log stay whole. A program that a tool leaves running (the ISP program) does not keep
// the lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fixtures.h"
#include "release_cases.h"

namespace fs = std::filesystem;

namespace {

using e2e::ConsoleFolder;
using e2e::Outcome;
using e2e::Platform;

class TwoRuns : public ::testing::TestWithParam<Platform> {};

// The script: the first run in the background with its compiler hanging, the second once the
// first's compiler has started, then the first ended.
std::string SecondWhileTheFirstCompiles(Platform platform, const fs::path& records,
                                        const std::string& args) {
  const std::string wine = platform == Platform::kWindows ? "wine " : "";
  return wine + "\"$TOOL\" " + args + " </dev/null >first.out 2>&1 & first=$!; " +
         "i=0; until grep -q '^compile' '" + records.string() +
         "' 2>/dev/null || [ $i -ge 300 ]; do sleep 0.05; i=$((i+1)); done; " + wine +
         "\"$TOOL\" " + args + " </dev/null; echo \"second ended $?\"; " +
         "kill $first; wait $first 2>/dev/null; " +
         (platform == Platform::kWindows ? "wineserver -k 2>/dev/null; " : "") + "true";
}

TEST_P(TwoRuns, TheSecondIsRefusedAndTouchesNothing) {
  const Platform platform = GetParam();
  const std::string ending = platform == Platform::kWindows ? ".exe" : "";
  const struct {
    const char* tool;
    const e2e::Family& family;
    const char* args;
    int status;  // the second run's
  } cases[] = {
      {"stcprog", e2e::kStc8, "COM3", 0},
      {"ch32hex", e2e::kCh32, "", 1},
      {"ch32drive", e2e::kCh32, "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    const bool stcprog = std::string(c.tool) == "stcprog";
    const std::unique_ptr<ConsoleFolder> folder = stcprog
                                                      ? std::make_unique<e2e::StcFolder>(platform)
                                                      : std::make_unique<ConsoleFolder>(platform);
    const ConsoleFolder& tools = *folder;
    tools.folder().Write(c.family.user_program, c.family.hello);
    const fs::path records = tools.folder().scratch() / "recorder.log";
    const Outcome run =
        tools.RunScript(SecondWhileTheFirstCompiles(platform, records, c.args), "compile=hang",
                        {"TOOL=" + (tools.path() / (std::string(c.tool) + ending)).string()});
    EXPECT_FALSE(run.timed_out) << run.output;
    EXPECT_NE(run.output.find("second ended " + std::to_string(c.status)), std::string::npos)
        << run.output;
    // One compile only: the second run did not build.
    EXPECT_EQ(e2e::Steps(tools.Records()), std::vector<std::string>{"compile"});
    const std::string refusal = u8"上一次的编译还没有结束，请等它结束后再试";
    if (stcprog) {
      EXPECT_EQ(tools.Boxes(), e2e::BoxLine("stcprog", refusal));
    } else {
      EXPECT_NE(
          e2e::WithoutCarriageReturns(run.output).find(e2e::ConsoleBytes(platform, refusal + "\n")),
          std::string::npos)
          << run.output;
    }
    // The program as the first run prepared it, once: one prefix line for the STC8, one
    // array.
    const std::string program = tools.folder().Read(c.family.user_program);
    const std::string array = std::string(e2e::kHelloArray) + "[";
    EXPECT_NE(program.find(array), std::string::npos) << program;
    EXPECT_EQ(program.find(array), program.rfind(array)) << program;
    if (stcprog) {
      EXPECT_EQ(program.find("#define _STC8"), program.rfind("#define _STC8")) << program;
    }
    // The first run's block is whole, in the tool folder's log, which it held; the second
    // run's went to the user's own log folder, with its ending.
    const std::string name = std::string(c.tool) + ".log";
    const std::string log = e2e::ReadBytes(tools.path() / "logs" / name);
    EXPECT_EQ(log.find("\n==== "), std::string::npos) << log;
    EXPECT_EQ(log.find("refused"), std::string::npos) << log;
    const fs::path user = platform == Platform::kWindows
                              ? e2e::WineUser() / "AppData/Local/LumoBlock/logs" / name
                              : tools.folder().scratch() / "home/.local/state/lumoblock" / name;
    const std::string user_log = e2e::ReadBytes(user);
    const std::string last = user_log.substr(std::min(user_log.rfind("==== "), user_log.size()));
    EXPECT_NE(last.find("ending: refused: another run holds the tool folder's lock"),
              std::string::npos)
        << user_log;
  }
}

// ch57build's ISP program runs on after the tool, waiting for the board's key: it must not
// keep the lock, or the next build would be refused.
TEST_P(TwoRuns, AProgramLeftRunningHoldsNoLock) {
  const Platform platform = GetParam();
  ConsoleFolder tools(platform);
  tools.folder().Write("ch57x/main.c", e2e::kCh57.hello);
  const std::string tool =
      (tools.path() / (platform == Platform::kWindows ? "ch57build.exe" : "ch57build")).string();
  const std::string wine = platform == Platform::kWindows ? "wine " : "";
  const Outcome run = tools.RunScript(
      wine + "\"$TOOL\" </dev/null >/dev/null 2>&1; " + wine +
          "\"$TOOL\" </dev/null; echo \"second ended $?\"; pkill -f 'ch573_is[p]' ; true",
      "isp=hang", {"TOOL=" + tool});
  EXPECT_FALSE(run.timed_out) << run.output;
  EXPECT_EQ(run.output.find(u8"上一次的编译还没有结束"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(e2e::ConsoleBytes(
                platform, u8"编译成功，生成downoad.bin在LumoBlock的ch57x中.请按开发板上下载键")),
            std::string::npos)
      << run.output;
}

INSTANTIATE_TEST_SUITE_P(Platforms, TwoRuns, ::testing::ValuesIn(e2e::kPlatforms),
                         e2e::release::kPlatformName);

}  // namespace
