// --help and --version on every program, as a user types them: the usage or the version,
// status 0, and nothing touched (no step started, no file rewritten, no box shown, no run
// logged).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures.h"
#include "lumo_version.h"

namespace {

using e2e::ConsoleFolder;
using e2e::Outcome;
using e2e::Platform;

class InfoArguments : public ::testing::TestWithParam<Platform> {};

// Each program gets a new folder holding sources it could build and answers both options there;
// the folder is then compared with what was written. Those checks come after both runs, so a side
// effect of either option fails them.
TEST_P(InfoArguments, AnswerAndTouchNothing) {
  const struct {
    const char* program;
    const char* starts;  // the usage's first words
  } programs[] = {
      {"stcprog", u8"stcprog："},     {"voiceprog", u8"voiceprog："},
      {"ch32hex", u8"ch32hex："},     {"ch32drive", u8"ch32drive："},
      {"ch57build", u8"ch57build："}, {"lumoprep", "usage: lumoprep"},
  };
  for (const auto& p : programs) {
    SCOPED_TRACE(p.program);
    ConsoleFolder tools(GetParam());
    for (const e2e::Family* family : e2e::kFamilies)
      tools.folder().Write(family->user_program, family->hello);
    // Marks the output folder: a run that cleaned it or compiled into this object would change the
    // text compared below.
    tools.folder().Write("ch32v103/out/main.o", "an earlier object");

    const Outcome help = tools.RunTool(p.program, "", {}, {"--help"});
    EXPECT_EQ(help.status, 0);
    const std::string text = e2e::WithoutCarriageReturns(help.output);
    // rfind with position 0 is a prefix test: it gives 0 only when the output begins with these
    // words, and leaves the rest of the usage free.
    EXPECT_EQ(text.rfind(e2e::ConsoleBytes(GetParam(), p.starts), 0), 0u) << text;
    const Outcome version = tools.RunTool(p.program, "", {}, {"--version"});
    EXPECT_EQ(version.status, 0);
    // Here the whole output must match, so even one extra line fails.
    EXPECT_EQ(e2e::WithoutCarriageReturns(version.output),
              std::string(p.program) + " " + LUMO_VERSION_TEXT + "\n");

    EXPECT_EQ(e2e::Steps(tools.Records()), std::vector<std::string>{});
    EXPECT_EQ(tools.Boxes(), "");
    for (const e2e::Family* family : e2e::kFamilies)
      EXPECT_EQ(tools.folder().Read(family->user_program), family->hello) << family->user_program;
    EXPECT_EQ(tools.folder().Read("ch32v103/out/main.o"), "an earlier object");
    // The folder itself must be absent, so this also relies on a new ConsoleFolder starting
    // without one.
    EXPECT_FALSE(std::filesystem::exists(tools.path() / "logs")) << "an answer was logged as a run";
  }
}

INSTANTIATE_TEST_SUITE_P(Platforms, InfoArguments, ::testing::ValuesIn(e2e::kPlatforms),
                         [](const auto& info) { return e2e::Name(info.param); });

}  // namespace
