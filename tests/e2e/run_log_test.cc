// The run log when the tool folder cannot take it (a tool folder under Program Files): the
// block goes to the user's own log folder, and when that cannot be written either, the run is
// the run it would have been, with no word about the log. Both platforms; the tool folder's
// "logs" is a file, so that neither root on Linux nor Wine's lenient rights can write there.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "fixtures.h"

namespace fs = std::filesystem;

namespace {

using e2e::ConsoleFolder;
using e2e::Outcome;
using e2e::Platform;

enum class Place {
  kStateHome,  // Linux: $XDG_STATE_HOME/lumoblock; Windows: the local application data
  kHome,       // Linux: ~/.local/state/lumoblock, with XDG_STATE_HOME empty
  kNowhere,    // the user's folder cannot be made either
};

struct Ran {
  Outcome outcome;
  std::string boxes;
};

class RunLogElsewhere : public ::testing::TestWithParam<Platform> {};

TEST_P(RunLogElsewhere, GoesToTheUsersFolderElseNowhereAndNeverChangesTheRun) {
  const Platform platform = GetParam();
  const struct {
    const char* tool;
    const e2e::Family& family;
    const char* plan;
  } tools_runs[] = {
      {"ch32hex", e2e::kCh32, "convert=ok:1000"},
      {"stcprog", e2e::kStc8, "convert=ok:1000"},  // port 3 leads nowhere
  };
  const Place places[] = {Place::kStateHome, Place::kHome, Place::kNowhere};

  for (const auto& t : tools_runs) {
    SCOPED_TRACE(t.tool);
    // The run with its log in the tool folder.
    const auto run = [&](const ConsoleFolder& tools, const e2e::Environment& extra) {
      tools.folder().Write(t.family.user_program, t.family.hello);
      Ran r{tools.RunTool(t.tool, t.plan, extra, {"COM3"}), tools.Boxes()};
      std::error_code ignored;
      fs::remove(tools.Desktop() / "main.hex", ignored);
      return r;
    };
    const auto folder = [&]() -> std::unique_ptr<ConsoleFolder> {
      if (t.family.profile == std::string("stc8"))
        return std::make_unique<e2e::StcFolder>(platform);
      return std::make_unique<ConsoleFolder>(platform);
    };
    const std::unique_ptr<ConsoleFolder> reference_tools = folder();
    const Ran reference = run(*reference_tools, {});
    ASSERT_TRUE(fs::exists(reference_tools->path() / "logs" / (std::string(t.tool) + ".log")));

    for (const Place place : places) {
      if (platform == Platform::kWindows && place == Place::kHome) continue;  // Linux's rule
      SCOPED_TRACE(static_cast<int>(place));
      const std::unique_ptr<ConsoleFolder> made = folder();
      const ConsoleFolder& tools = *made;
      tools.folder().Write("logs", "a file where the logs folder would be");
      const fs::path scratch = tools.folder().scratch();
      fs::path user;  // the user's log folder
      e2e::Environment extra;
      std::error_code ignored;
      if (platform == Platform::kLinux) {
        user = place == Place::kHome ? scratch / "home/.local/state/lumoblock"
                                     : scratch / "state/lumoblock";
        extra.push_back("XDG_STATE_HOME=" +
                        (place == Place::kHome ? std::string() : (scratch / "state").string()));
        if (place == Place::kNowhere) e2e::WriteBytes(scratch / "state", "not a folder");
      } else {
        // The prefix's own folder, shared by the runs of the whole suite.
        const fs::path local = e2e::WineUser() / "AppData/Local";
        user = local / "LumoBlock/logs";
        fs::remove_all(local / "LumoBlock", ignored);
        if (place == Place::kNowhere) e2e::WriteBytes(local / "LumoBlock", "not a folder");
      }

      const Ran blocked = run(tools, extra);
      EXPECT_EQ(blocked.outcome.status, reference.outcome.status);
      EXPECT_FALSE(blocked.outcome.timed_out);
      EXPECT_EQ(e2e::WithoutCarriageReturns(blocked.outcome.output),
                e2e::WithoutCarriageReturns(reference.outcome.output));
      EXPECT_EQ(blocked.boxes, reference.boxes);

      const fs::path log = user / (std::string(t.tool) + ".log");
      if (place == Place::kNowhere) {
        EXPECT_FALSE(fs::exists(log));
      } else {
        const std::string text = e2e::ReadBytes(log);
        EXPECT_EQ(text.rfind("==== " + std::string(t.tool) + " ", 0), 0u) << log << "\n" << text;
        EXPECT_NE(text.find("exit status " + std::to_string(reference.outcome.status) + "\n"),
                  std::string::npos)
            << text;
      }
      if (platform == Platform::kWindows) fs::remove_all(user.parent_path(), ignored);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Platforms, RunLogElsewhere, ::testing::ValuesIn(e2e::kPlatforms),
                         [](const auto& info) { return e2e::Name(info.param); });

}  // namespace
