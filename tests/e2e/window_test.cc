// The Windows window tools as a pupil sees them, under Wine on the headless display: the
// compiled templates, the live window and its About box, and a message box closed with Enter.
// scripts/screenshots takes the pictures of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fixtures.h"

namespace fs = std::filesystem;

namespace {

using e2e::ConsoleFolder;
using e2e::Outcome;
using e2e::Platform;
using e2e::StcFolder;
using e2e::VoiceFolder;

// The parameter is the platform of the window tools: Windows.
class WindowTool : public ::testing::TestWithParam<Platform> {};

// A Windows tool folder for stcprog whose compiler hangs or fails as planned.
class WindowFolder : public ConsoleFolder {
 public:
  explicit WindowFolder(Platform platform) : ConsoleFolder(platform, "tools", /*toolchain=*/false) {
    InstallRecorder("lumo/SDCC/bin/sdcc");
    InstallRecorder("lumo/SDCC/bin/makebin");
    fs::create_directories(path() / "lumo/out");
    folder().Write("lumo/main.c", e2e::kStcPlain);
  }

  // Runs the shell script in the tool folder with the recorders' plan, stcprog started by
  // "$STCPROG", the window helper by "$CHECK".
  Outcome Script(const std::string& plan, const std::string& script,
                 const e2e::Environment& extra = {}) const {
    e2e::Environment environment = {"STCPROG=" + (path() / "stcprog.exe").string(),
                                    "CHECK=" + e2e::WindowCheck()};
    environment.insert(environment.end(), extra.begin(), extra.end());
    return RunScript(script, plan, environment);
  }
};

TEST_P(WindowTool, CompiledTemplates) {
  WindowFolder tools(GetParam());
  const Outcome run =
      e2e::Run({"wine", e2e::WindowCheck(), "resources",
                e2e::PlatformPath(Platform::kWindows, tools.path() / "stcprog.exe")},
               tools.path());
  const std::string expected =
      u8"dialog 102: style 0x90C800C0 exstyle 0x00040000 at 0,0 size 145x27 caption \"stcprog\" "
      u8"font 9 \"SimSun\" weight 0 italic 0 charset 1\n"
      u8"  control 1000 MSCTLS_PROGRESS32 style 0x50800000 at 4,15 size 138x9 text \"\"\n"
      u8"  control 1001 STATIC style 0x50020200 at 6,1 size 118x13 text \"下载中\"\n"
      u8"dialog 100: style 0x80C800C0 exstyle 0x00000000 at 0,0 size 235x55 caption \"关于 "
      u8"stcprog\" font 9 \"SimSun\" weight 0 italic 0 charset 1\n"
      u8"  control -1 STATIC style 0x50000080 at 40,10 size 119x8 text \"stcprog 1.0 版\"\n"
      u8"  control -1 STATIC style 0x50000000 at 40,25 size 119x8 text \"© 2026 LumoBlock 团队\"\n"
      u8"  control 1 BUTTON style 0x50030001 at 178,7 size 50x14 text \"确定\"\n"
      u8"icon 128: 32x32 16x16\n"
      u8"string 101: \"关于 stcprog(&A)...\"\n";
  EXPECT_EQ(e2e::WithoutCarriageReturns(run.output), expected);
}

// While the compiler runs, the window shows its status; system command 16 opens the About
// box; closing the window ends the run with status 0, the hung compiler with it.
TEST_P(WindowTool, LiveWindowAboutBoxAndClose) {
  WindowFolder tools(GetParam());
  const Outcome run =
      tools.Script("compile=hang",
                   "wine \"$STCPROG\" COM3 & pid=$!; wine \"$CHECK\" live stcprog; wait $pid; "
                   "echo \"stcprog ended with $?\"");
  EXPECT_FALSE(run.timed_out);
  const std::string expected =
      u8"window \"stcprog\" style 0x94C800C4 exstyle 0x00050101\n"
      u8"  control 1000 msctls_progress32 text \"\"\n"
      u8"  control 1001 Static text \"编译中...\"\n"
      u8"window \"关于 stcprog\" style 0x94C800C4 exstyle 0x00010101\n"
      u8"  control -1 Static text \"stcprog 1.0 版\"\n"
      u8"  control -1 Static text \"© 2026 LumoBlock 团队\"\n"
      u8"  control 1 Button text \"确定\"\n"
      u8"about box closed by OK\n"
      u8"window closed\n"
      u8"stcprog ended with 0\n";
  EXPECT_EQ(e2e::WithoutCarriageReturns(run.output), expected);
}

// voiceprog's window: its own sizes and ids, no About box, no string 101.
TEST_P(WindowTool, VoiceprogTemplateAndLiveWindow) {
  ConsoleFolder tools(GetParam());
  tools.folder().Write("asr-mcu/main.c", e2e::kVoicePlain);
  // The SDK's build folder, which the steps run in.
  fs::create_directories(tools.path() /
                         "asr-mcu/ASR_MCU_SDK/projects/sample_gpio/project_file/eclipse/pr_output");
  const Outcome resources =
      e2e::Run({"wine", e2e::WindowCheck(), "resources",
                e2e::PlatformPath(Platform::kWindows, tools.path() / "voiceprog.exe")},
               tools.path());
  EXPECT_EQ(e2e::WithoutCarriageReturns(resources.output),
            u8"dialog 102: style 0x90C800C0 exstyle 0x00040000 at 0,0 size 230x45 caption "
            u8"\"voiceprog\" font 9 \"SimSun\" weight 0 italic 0 charset 1\n"
            u8"  control 1001 MSCTLS_PROGRESS32 style 0x50800000 at 7,24 size 216x11 text \"\"\n"
            u8"  control 1002 STATIC style 0x50020200 at 7,7 size 144x15 text \"编译中\"\n"
            u8"dialog 100: missing\n"
            u8"icon 128: 32x32 16x16\n"
            u8"string 101: \"\"\n");

  // The compiler hangs, so the window stays while it is looked at. The close is handled once
  // the compile step has ended at its limit of 10 s: the run then ends without a message.
  const Outcome live = tools.RunScript(
      "wine \"$TOOL\" COM3 & pid=$!; wine \"$CHECK\" live voiceprog; wait $pid; "
      "echo \"voiceprog ended with $?\"",
      "compile=hang",
      {"TOOL=" + (tools.path() / "voiceprog.exe").string(), "CHECK=" + e2e::WindowCheck()});
  EXPECT_FALSE(live.timed_out);
  EXPECT_EQ(e2e::WithoutCarriageReturns(live.output),
            u8"window \"voiceprog\" style 0x94C800C4 exstyle 0x00050101\n"
            u8"  control 1001 msctls_progress32 text \"\"\n"
            u8"  control 1002 Static text \"编译中\"\n"
            u8"no about box\n"
            u8"window closed\n"
            u8"voiceprog ended with 0\n");
  EXPECT_EQ(tools.Boxes(), "");
}

// A message box as a pupil meets it, not logged: it shows over the window with the tool's
// title, Enter closes it as a pupil would close it, and the run then ends by itself with
// status 0. stcprog shows the compiler's messages; voiceprog, after its build (with no batch
// file and no download program), that port 3 is not there.
TEST_P(WindowTool, MessageBoxClosedWithEnter) {
  const std::string script =
      "wine \"$TOOL\" COM3 & pid=$!; "
      "for i in $(seq 300); do "
      "[ \"$(xdotool search --onlyvisible --name \"^$TITLE\\$\" | wc -l)\" -ge 2 ] && break; "
      "sleep 0.1; done; "
      "echo \"windows $(xdotool search --onlyvisible --name \"^$TITLE\\$\" | wc -l)\"; "
      "box=$(xdotool search --onlyvisible --name \"^$TITLE\\$\" | tail -1); "
      "xdotool windowfocus --sync $box key Return; wait $pid; echo \"ended with $?\"";
  const StcFolder stcprog(GetParam());
  stcprog.folder().Write("lumo/main.c", e2e::kStcPlain);
  const VoiceFolder voiceprog(
      GetParam(), "tools", {/*toolchain=*/true, /*batch_file=*/false, /*download_program=*/false});
  voiceprog.folder().Write("asr-mcu/main.c", e2e::kVoicePlain);
  const struct {
    const char* tool;
    const ConsoleFolder& tools;
    const char* plan;
  } cases[] = {
      {"stcprog", stcprog, "compile=warn,convert=fail"},
      {"voiceprog", voiceprog, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    const Outcome run =
        c.tools.RunScript(script, c.plan,
                          {"LUMO_MSGBOX_LOG=", std::string("TITLE=") + c.tool,
                           "TOOL=" + (c.tools.path() / (std::string(c.tool) + ".exe")).string()});
    EXPECT_FALSE(run.timed_out);
    EXPECT_NE(run.output.find("windows 2\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("ended with 0\n"), std::string::npos) << run.output;
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowTool, ::testing::Values(Platform::kWindows),
                         [](const auto& info) { return e2e::Name(info.param); });

}  // namespace
