// stcprog and voiceprog as the host runs them, on Linux and for the Windows programs under
// Wine: the tool folder as current folder, the pupil's program freshly written in UTF-8,
// "COM3", recorder stand-ins for the toolchain. One table of runs per tool, each run checked
// for what the pupil and the host see afterwards: the files it left (this run's image where
// one is due, none where none is, not even an earlier run's), the message box it showed,
// its exit status, and that nothing of it is still running.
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

using e2e::Outcome;
using e2e::Platform;
using e2e::PseudoPort;
using e2e::StcFolder;
using e2e::VoiceFolder;
using namespace e2e::release;

// What port 3 leads to during the run.
enum class Port {
  kNowhere,  // a link to nothing
  kHeld,     // a pseudo-terminal that another program holds
  kFree,     // a pseudo-terminal
  kBoard,    // the board simulator
};

// ---- stcprog

struct StcCase : Case<StcCase> {
  explicit StcCase(const char* what) : Case(what) {}

  Port port = Port::kNowhere;
  std::vector<std::string> board;  // the simulator's options
  std::string box;                 // the text of the one message box; "" for none
  long image = 0;                  // the size of lumo\main.bin after the run; 0: none

  StcCase& On(Port p) { return Set(port, p); }
  StcCase& Board(std::vector<std::string> options) {
    port = Port::kBoard;
    return Set(board, std::move(options));
  }
  StcCase& Box(const char* text) { return Set(box, text); }
  StcCase& Image(long size) { return Set(image, size); }
};

// SDCC's limit is 90 s: no hung case for stcprog.
const StcCase kStcCases[] = {
    StcCase("downloads")
        .Plan("convert=ok:1000")
        .Board({"--answer-after", "4"})
        .Image(1000)
        .Logs({"preparation of ", "marker calls rewritten: 1", "step: .\\lumo\\SDCC\\bin\\sdcc.exe",
               "ended with status 0", "step: .\\lumo\\SDCC\\bin\\makebin.exe",
               "download: COM3 opened at 2400 baud, 8 data bits, even parity, 1 stop bit",
               "download: waiting for the board took", "tries); now switching the rate",
               "the line is now at 115200 baud", "now erasing", "now writing blocks",
               "download: writing blocks took", " (8 blocks)",
               "download: written: 8 blocks of 128 bytes and the options",
               u8"status: 下载成功程序已运行", "exit status 0"})
        .LinuxShows({u8"等待CPU重新上电\n", u8"上电成功正在连接中...\n",
                     u8"波特率115200 设置成功\n", u8"CPU 擦除中...\n", u8"写入成功\n",
                     u8"下载成功程序已运行\n"}),
    StcCase("downloads from the school's folder")
        .In(kSchoolFolder)
        .Plan("convert=ok:1000")
        .Board({"--answer-after", "4"})
        .Image(1000),
    StcCase("compile error")
        .Plan("compile=fail")
        .Steps({"compile"})
        .Box(kSdccCompileError)
        .Logs({"step: .\\lumo\\SDCC\\bin\\sdcc.exe", "ended with status 1", "printed ",
               "planned failure of the compile step", "message box"}),
    StcCase("no compiler")
        .WithoutToolchain()
        .Box(u8"无法启动程序 sdcc.exe：找不到该程序或它无法运行。"),
    StcCase("no user program").WithoutProgram().Plan("compile=fail").Box(kSdccCompileError),
    StcCase("no port")
        .Plan("convert=ok:1000")
        .Box(kPortNotThere)
        .Image(1000)
        .Logs({"step: ", "step: ", "download: COM3 could not be opened", "message box"}),
    // Wine does not keep a port to one program: a port that another program holds can be
    // shown on Linux only.
    StcCase("port held by another program")
        .Plan("convert=ok:1000")
        .On(Port::kHeld)
        .Box(kPortHeld)
        .Image(1000)
        .LinuxOnly(),
    StcCase("board silent after the baud switch")
        .Plan("convert=ok:1000")
        .Board({"--silent-at", "baud-confirm"})
        .Box(u8"下载超时，请重新下载！")
        .Image(1000)
        .Logs({"now switching the rate", "now confirming the rate",
               "download: the watchdog fired while confirming the rate, after 0 blocks",
               "message box", "exit status 0"}),
};

class StcprogRun : public ::testing::TestWithParam<Platform> {};

TEST_P(StcprogRun, AsTheHostRunsIt) {
  struct State {
    State(Platform platform, const StcCase& c) : tools(platform, c.folder, c.toolchain) {}
    StcFolder tools;
    std::unique_ptr<PseudoPort> port;
    int board = -1;     // the simulator's exit status
    std::string flash;  // the board's flash at the end
  };
  RunCases(kStcCases, GetParam(), 0, [&](const StcCase& c) {
    auto s = std::make_shared<State>(GetParam(), c);
    const StcFolder& tools = s->tools;
    if (c.program) tools.folder().Write("lumo/main.c", e2e::kStc8.hello);
    tools.folder().Write("lumo/main.bin", kEarlier);
    if (c.port == Port::kHeld) {
      s->port = std::make_unique<PseudoPort>(tools.PortLink(3));
      s->port->Hold();
    }
    Job job;
    job.tools = std::shared_ptr<const StcFolder>(s, &s->tools);
    job.tool = "stcprog";
    job.run = [s, &c] {
      if (c.port != Port::kBoard) return s->tools.Run(c.plan, {"COM3"});
      e2e::SimulatedBoard board(s->tools, c.board);
      EXPECT_TRUE(board.ready()) << board.Output();
      const Outcome run = s->tools.Run(c.plan, {"COM3"});
      // A good session ends the simulator by itself; one that went wrong is ended here.
      s->board = board.Wait(c.box.empty() ? std::chrono::milliseconds(10000)
                                          : std::chrono::milliseconds(0));
      s->flash = board.Flash();
      return run;
    };
    job.check = [s, &c](const Ran&) {
      const StcFolder& tools = s->tools;
      ExpectBox(tools, "stcprog", c.box);
      ExpectImage(tools.path() / "lumo/main.bin", c.image, 65536);
      ExpectProgram(tools.path() / "lumo/main.c", c.program);
      if (c.port == Port::kBoard && c.box.empty()) {
        // The flash: the image's bytes, then erased flash.
        EXPECT_EQ(s->board, 0) << "the simulator saw no good session";
        const size_t image = static_cast<size_t>(c.image);
        ASSERT_EQ(s->flash.size(), 65536u);
        EXPECT_EQ(s->flash.substr(0, image), e2e::RecorderBytes(c.image));
        EXPECT_EQ(s->flash.substr(image), std::string(65536 - image, '\xFF'));
      }
    };
    return job;
  });
}

// ---- voiceprog

struct VoiceCase : Case<VoiceCase> {
  explicit VoiceCase(const char* what) : Case(what) {}

  Port port = Port::kFree;
  std::string box;           // the text of the one message box; "" for none
  long image = 0;            // the size of asr-mcu\user_code\user.bin after the run; 0: none
  bool handed_over = false;  // the module's download program was started

  VoiceCase& On(Port p) { return Set(port, p); }
  VoiceCase& Box(const char* text) { return Set(box, text); }
  VoiceCase& Image(long size) { return Set(image, size); }
  VoiceCase& HandsOver() { return Set(handed_over, true); }
};

const VoiceCase kVoiceCases[] = {
    VoiceCase("hands over to the download program")
        .Plan("convert=ok:1000")
        .Image(1000)
        .HandsOver()
        .Logs({"preparation of ", "step: ", "step: ", "step: ", "hand-off: ", "returned after",
               "port check: COM3 opened and closed again", "hand-off: ", "COM3", "returned after",
               "exit status 0"}),
    VoiceCase("hands over from the school's folder")
        .In(kSchoolFolder)
        .Plan("convert=ok:1000")
        .Image(1000)
        .HandsOver(),
    VoiceCase("compile error")
        .Plan("compile=fail")
        .Steps({"compile"})
        .Box(kRiscvCompileError)
        .Logs({"ended with status 1", "planned failure of the compile step",
               u8"status: 编译失败！显示失败语句", "message box"})
        .LinuxShows({u8"编译失败！显示失败语句"})
        .LinuxHides({u8"烧写文件合成中！"}),
    VoiceCase("no toolchain").WithoutToolchain().Steps({}).Box(kNoRiscvCompiler),
    VoiceCase("no user program").WithoutProgram().Plan("compile=fail").Box(kRiscvCompileError),
    VoiceCase("hung compiler")
        .Plan("compile=hang")
        .Box(u8"程序 riscv-none-embed-g++ 运行超过 10 秒，已被停止。")
        .Logs({"limit 10000 ms", "ran past its limit after", "message box"})
        .Hung(),
    // A port that is not there, or that another program holds, is reported after the batch
    // file has run, and the download program is not started.
    VoiceCase("no port")
        .Plan("convert=ok:1000")
        .On(Port::kNowhere)
        .Steps({"compile", "link", "convert", "merge"})
        .Box(kPortNotThere)
        .Image(1000)
        .LinuxHides({u8"烧写文件中请等待！"}),
    // Wine does not keep a port to one program: Linux only.
    VoiceCase("port held by another program")
        .Plan("convert=ok:1000")
        .On(Port::kHeld)
        .Steps({"compile", "link", "convert", "merge"})
        .Box(kPortHeld)
        .Image(1000)
        .LinuxHides({u8"烧写文件中请等待！"})
        .LinuxOnly(),
};

class VoiceprogRun : public ::testing::TestWithParam<Platform> {};

TEST_P(VoiceprogRun, AsTheHostRunsIt) {
  struct State {
    State(Platform platform, const VoiceCase& c)
        : tools(platform, c.folder, {c.toolchain, true, true}) {}
    VoiceFolder tools;
    std::unique_ptr<PseudoPort> port;
  };
  RunCases(kVoiceCases, GetParam(), 0, [&](const VoiceCase& c) {
    auto s = std::make_shared<State>(GetParam(), c);
    const VoiceFolder& tools = s->tools;
    if (c.program) tools.folder().Write("asr-mcu/main.c", e2e::kVoice.hello);
    tools.folder().Write("asr-mcu/user_code/user.bin", kEarlier);
    if (c.port == Port::kFree || c.port == Port::kHeld)
      s->port = std::make_unique<PseudoPort>(tools.PortLink(3));
    if (c.port == Port::kHeld) s->port->Hold();
    Job job;
    job.tools = std::shared_ptr<const VoiceFolder>(s, &s->tools);
    job.tool = "voiceprog";
    job.run = [s, &c] { return s->tools.Run(c.plan, {"COM3"}); };
    job.check = [s, &c](const Ran&) {
      const VoiceFolder& tools = s->tools;
      ExpectBox(tools, "voiceprog", c.box);
      ExpectImage(tools.path() / "asr-mcu/user_code/user.bin", c.image);
      ExpectProgram(tools.path() / "asr-mcu/main.c", c.program);
      const std::vector<std::string> steps = e2e::Steps(tools.Records());
      EXPECT_EQ(std::count(steps.begin(), steps.end(), "download"), c.handed_over ? 1 : 0);
      // The firmware is there only when the batch file has put it together.
      EXPECT_EQ(fs::exists(tools.path() / "asr-mcu/Firmware_1.0.0_.bin"),
                std::count(steps.begin(), steps.end(), "merge") == 1);
    };
    return job;
  });
}

INSTANTIATE_TEST_SUITE_P(Release, StcprogRun, ::testing::ValuesIn(e2e::kPlatforms), kPlatformName);
INSTANTIATE_TEST_SUITE_P(Release, VoiceprogRun, ::testing::ValuesIn(e2e::kPlatforms),
                         kPlatformName);

}  // namespace
