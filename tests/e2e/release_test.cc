// Each of the five tools as the host runs it, on Linux and for the Windows programs under
// Wine: the tool folder as current folder, the pupil's program freshly written in UTF-8,
// "COM3" for the window tools, recorder stand-ins for the toolchain. One table of runs per
// tool, each run checked for what the pupil and the host see afterwards: the files it left
// (this run's image where one is due, none where none is, not even an earlier run's), the
// texts it showed, its exit status, and that nothing of it is still running.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fixtures.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
using e2e::ConsoleFolder;
using e2e::Outcome;
using e2e::Platform;
using e2e::PseudoPort;
using e2e::Record;
using e2e::StcFolder;
using e2e::VoiceFolder;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr size_t npos = std::string::npos;

// A school's tool folder: blanks, Chinese characters, and an upper-case M in the program's
// path that must not pass for the M of the port.
const char kSchoolFolder[] = u8"Lumo 工具 Music";

// What an earlier run left where this run's image goes.
const char kEarlier[] = "an image of an earlier run";

const std::string kCh57Program = e2e::kCh57.hello;

// The key texts of the recorders' planned failures and of the tools' own reports.
const char kCompileError[] = "error: planned failure of the compile step";
const char kNoRiscvCompiler[] = u8"无法启动程序 riscv-none-embed-g++";
const char kPortNotThere[] = u8"COM3 没有发现，或被其它设备占用";

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

template <typename Condition>
bool Eventually(Condition condition, Clock::duration limit) {
  const Clock::time_point end = Clock::now() + limit;
  for (;;) {
    if (condition()) return true;
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(milliseconds(50));
  }
}

// ---- What is left running

std::string AsciiLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Whether the text names the folder: its name, then the end or a separator.
bool Names(const std::string& text, const std::string& folder) {
  for (size_t at = text.find(folder); at != npos; at = text.find(folder, at + 1)) {
    const size_t end = at + folder.size();
    if (end == text.size() || std::string("/\\ \"").find(text[end]) != npos) return true;
  }
  return false;
}

// The processes other than this one whose command line or current folder names the folder,
// as Linux names it or as Wine's programs do, each as "pid: command line (in folder)".
std::vector<std::string> RunningIn(const fs::path& folder) {
  const std::string linux_name = folder.string();
  const std::string wine_name = AsciiLower(e2e::PlatformPath(Platform::kWindows, folder));
  const std::string self = std::to_string(getpid());
  std::vector<std::string> found;
  std::error_code error;
  for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
    const std::string pid = it->path().filename().string();
    if (pid == self || pid.find_first_not_of("0123456789") != npos) continue;
    std::string command = e2e::ReadBytes(it->path() / "cmdline");
    std::replace(command.begin(), command.end(), '\0', ' ');
    std::error_code gone;
    const std::string cwd = fs::read_symlink(it->path() / "cwd", gone).string();
    if (Names(command, linux_name) || Names(AsciiLower(command), wine_name) ||
        Names(cwd, linux_name))
      found.push_back(pid + ": " + command + "(in " + cwd + ")");
  }
  return found;
}

// Fails with what still runs in the folder after a grace of 2 s: Wine's processes end a
// little after the program that started them has returned.
void ExpectNothingLeftRunning(const fs::path& folder) {
  std::vector<std::string> left;
  const bool ended = Eventually(
      [&] {
        left = RunningIn(folder);
        return left.empty();
      },
      seconds(2));
  std::string list;
  for (const std::string& p : left) list += "  " + p + "\n";
  EXPECT_TRUE(ended) << "still running in the tool folder after the run:\n" << list;
}

// ---- Outcomes

// The message boxes of a run: none when key is empty, else exactly one, with the tool's
// title, whose text holds the key.
void ExpectBoxes(const std::string& boxes, const std::string& title, const std::string& key) {
  if (key.empty()) {
    EXPECT_EQ(boxes, "");
    return;
  }
  EXPECT_EQ(Count(boxes, "\n"), 1u) << boxes;
  EXPECT_EQ(boxes.rfind(title + "\t", 0), 0u) << boxes;
  EXPECT_NE(boxes.find(key), npos) << boxes;
}

// The image after the run: this run's output of size bytes, or (size 0) no file at all.
void ExpectImage(const fs::path& file, long size) {
  if (size == 0) {
    EXPECT_FALSE(fs::exists(file)) << file << " is left behind";
    return;
  }
  const std::string bytes = e2e::ReadBytes(file);
  EXPECT_TRUE(bytes == e2e::RecorderBytes(size))
      << file << " holds " << bytes.size() << " bytes, not this run's " << size;
}

// The pupil's program after the run: prepared for the board with the glyphs of 你好 taken
// from the font files of the tool folder; or, when the pupil had none, still none.
void ExpectProgram(const fs::path& file, bool written) {
  if (!written) {
    EXPECT_FALSE(fs::exists(file)) << "a user program appeared at " << file;
    return;
  }
  const std::string prepared = e2e::ReadBytes(file);
  const std::string glyphs = e2e::GlyphArray(prepared, e2e::kHelloArray);
  EXPECT_EQ(glyphs.size(), 64u) << prepared;
  EXPECT_NE(glyphs.find_first_not_of('\0'), npos) << "blank glyphs in\n" << prepared;
}

// ---- Running a table of cases

struct Ran {
  Outcome outcome;
  Clock::duration took{};
};

// One case made ready: the tool folder it runs in, what runs the tool (and whatever plays
// the board), and what checks the outcome.
struct Job {
  fs::path folder;
  std::function<Outcome()> run;
  std::function<void(const Ran&)> check;
};

Ran Timed(const std::function<Outcome()>& run) {
  const Clock::time_point start = Clock::now();
  Outcome outcome = run();
  return {std::move(outcome), Clock::now() - start};
}

// Checks what every run must show, then the case's own outcome. A hung step is ended at
// its limit of 10 s, with the tool going on from there.
template <typename Case>
void Finish(const Case& c, const Job& job, const Ran& ran, int status) {
  if (ran.outcome.output.find("wine: failed to open") != npos)
    ADD_FAILURE() << "Wine could not start the program in " << job.folder
                  << " (without the zh_CN.UTF-8 locale, which scripts/setup makes, Wine cannot "
                     "name Chinese paths)";
  EXPECT_FALSE(ran.outcome.timed_out) << ran.outcome.output;
  EXPECT_EQ(ran.outcome.status, status) << ran.outcome.output;
  if (c.hung) {
    EXPECT_GE(ran.took, seconds(10));
    EXPECT_LT(ran.took, seconds(25));
  }
  ExpectNothingLeftRunning(job.folder);
  job.check(ran);
}

// Runs the cases that apply to the platform, each tool run ending with the status. A case
// whose step hangs costs that step's limit, so it starts first and runs beside the others;
// while it runs, the scan for what is left running must see it, so that the scan that
// passes the other cases is known to look in the right places.
template <typename Case, size_t N, typename Prepare>
void RunCases(const Case (&cases)[N], Platform platform, int status, Prepare prepare) {
  struct Beside {
    const Case* c;
    Job job;
    std::future<Ran> ran;
  };
  std::vector<Beside> beside;
  const auto applies = [&](const Case& c) { return !c.linux_only || platform == Platform::kLinux; };
  for (const Case& c : cases) {
    if (!c.hung || !applies(c)) continue;
    SCOPED_TRACE(c.label);
    Job job = prepare(c);
    std::future<Ran> ran = std::async(std::launch::async, Timed, job.run);
    EXPECT_TRUE(Eventually([&] { return !RunningIn(job.folder).empty(); }, seconds(5)))
        << "the scan does not see the tool running in " << job.folder;
    beside.push_back({&c, std::move(job), std::move(ran)});
  }
  for (const Case& c : cases) {
    if (c.hung || !applies(c)) continue;
    SCOPED_TRACE(c.label);
    const Job job = prepare(c);
    Finish(c, job, Timed(job.run), status);
  }
  for (Beside& b : beside) {
    SCOPED_TRACE(b.c->label);
    Finish(*b.c, b.job, b.ran.get(), status);
  }
}

// What port 3 leads to during the run.
enum class Port {
  kNowhere,  // a link to nothing
  kHeld,     // a pseudo-terminal that another program holds
  kFree,     // a pseudo-terminal
  kBoard,    // the board simulator
};

// ---- stcprog

struct StcCase {
  const char* label;
  const char* folder;
  bool toolchain;  // recorders for sdcc and makebin
  bool program;    // lumo\main.c written
  const char* plan;
  Port port;
  const char* board;  // the simulator's options, separated by blanks
  const char* box;    // the key text of the one message box; "" for none
  long image;         // the size of lumo\main.bin after the run; 0: none
  bool linux_only = false;
  bool hung = false;  // SDCC's limit is 90 s: no hung case for stcprog
};

const StcCase kStcCases[] = {
    {"downloads", "tools", true, true, "convert=ok:1000", Port::kBoard, "--answer-after 4", "",
     1000},
    {"downloads from the school's folder", kSchoolFolder, true, true, "convert=ok:1000",
     Port::kBoard, "--answer-after 4", "", 1000},
    {"compile error", "tools", true, true, "compile=fail", Port::kNowhere, "", kCompileError, 0},
    {"no compiler", "tools", false, true, "", Port::kNowhere, "", u8"无法启动程序 sdcc.exe", 0},
    {"no user program", "tools", true, false, "compile=fail", Port::kNowhere, "", kCompileError, 0},
    {"no port", "tools", true, true, "convert=ok:1000", Port::kNowhere, "", kPortNotThere, 1000},
    // Wine does not keep a port to one program: a port that another program holds can be
    // shown on Linux only.
    {"port held by another program", "tools", true, true, "convert=ok:1000", Port::kHeld, "",
     kPortNotThere, 1000,
     /*linux_only=*/true},
    {"board silent after the baud switch", "tools", true, true, "convert=ok:1000", Port::kBoard,
     "--silent-at baud-confirm", u8"下载超时，请重新下载！", 1000},
};

class StcprogRun : public ::testing::TestWithParam<Platform> {};

TEST_P(StcprogRun, AsTheHostRunsIt) {
  struct State {
    State(Platform platform, const StcCase& c) : tools(platform, c.folder, c.toolchain) {}
    StcFolder tools;
    std::unique_ptr<PseudoPort> port;
    int board = -1;  // the simulator's exit status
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
    job.folder = tools.path();
    job.run = [s, &c] {
      if (c.port != Port::kBoard) return s->tools.Run(c.plan, {"COM3"});
      std::vector<std::string> options;
      std::istringstream words(c.board);
      for (std::string option; words >> option;) options.push_back(option);
      e2e::SimulatedBoard board(s->tools, options);
      EXPECT_TRUE(board.ready()) << board.Output();
      const Outcome run = s->tools.Run(c.plan, {"COM3"});
      // A good session ends the simulator by itself; one that went wrong is ended here.
      s->board = board.Wait(*c.box ? milliseconds(0) : milliseconds(10000));
      return run;
    };
    job.check = [s, &c](const Ran&) {
      const StcFolder& tools = s->tools;
      ExpectBoxes(tools.Boxes(), "stcprog", c.box);
      ExpectImage(tools.path() / "lumo/main.bin", c.image);
      ExpectProgram(tools.path() / "lumo/main.c", c.program);
      if (c.port == Port::kBoard && !*c.box) {
        EXPECT_EQ(s->board, 0) << "the simulator saw no good session";
        const std::string flash = e2e::ReadBytes(tools.folder().scratch() / "flash.bin");
        EXPECT_EQ(flash.substr(0, static_cast<size_t>(c.image)), e2e::RecorderBytes(c.image));
      }
    };
    return job;
  });
}

// ---- voiceprog

struct VoiceCase {
  const char* label;
  const char* folder;
  bool toolchain;
  bool program;  // asr-mcu\main.c written
  const char* plan;
  Port port;
  const char* box;   // the key text of the one message box; "" for none
  long image;        // the size of asr-mcu\user_code\user.bin after the run; 0: none
  bool handed_over;  // the module's download program was started
  bool linux_only = false;
  bool hung = false;
};

const VoiceCase kVoiceCases[] = {
    {"hands over to the download program", "tools", true, true, "convert=ok:1000", Port::kFree, "",
     1000, true},
    {"hands over from the school's folder", kSchoolFolder, true, true, "convert=ok:1000",
     Port::kFree, "", 1000, true},
    {"compile error", "tools", true, true, "compile=fail", Port::kFree, kCompileError, 0, false},
    {"no toolchain", "tools", false, true, "", Port::kFree, kNoRiscvCompiler, 0, false},
    {"no user program", "tools", true, false, "compile=fail", Port::kFree, kCompileError, 0, false},
    {"hung compiler", "tools", true, true, "compile=hang", Port::kFree,
     u8"程序 riscv-none-embed-g++ 运行超过 10000 毫秒，已被停止。", 0, false, false,
     /*hung=*/true},
    {"no port", "tools", true, true, "convert=ok:1000", Port::kNowhere, kPortNotThere, 1000, false},
    // Wine does not keep a port to one program: Linux only.
    {"port held by another program", "tools", true, true, "convert=ok:1000", Port::kHeld,
     kPortNotThere, 1000, false, /*linux_only=*/true},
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
    job.folder = tools.path();
    job.run = [s, &c] { return s->tools.Run(c.plan, {"COM3"}); };
    job.check = [s, &c](const Ran&) {
      const VoiceFolder& tools = s->tools;
      ExpectBoxes(tools.Boxes(), "voiceprog", c.box);
      ExpectImage(tools.path() / "asr-mcu/user_code/user.bin", c.image);
      ExpectProgram(tools.path() / "asr-mcu/main.c", c.program);
      const std::vector<std::string> steps = e2e::Steps(tools.Records());
      EXPECT_EQ(std::count(steps.begin(), steps.end(), "download"), c.handed_over ? 1 : 0);
    };
    return job;
  });
}

// ---- ch32hex

struct Ch32HexCase {
  const char* label;
  const char* folder;
  bool toolchain;
  bool program;  // ch32v103\main.cpp written
  const char* plan;
  const char* console;  // the key text on the console; "" for none
  long hex;             // the size of main.hex on the desktop after the run; 0: none
  bool linux_only = false;
  bool hung = false;  // the console tools' hung step runs with ch57build
};

const Ch32HexCase kCh32HexCases[] = {
    {"builds main.hex on the desktop", "tools", true, true, "convert=ok:1000", "", 1000},
    {"builds from the school's folder", kSchoolFolder, true, true, "convert=ok:1000", "", 1000},
    {"compile error", "tools", true, true, "compile=fail", kCompileError, 0},
    {"no toolchain", "tools", false, true, "", kNoRiscvCompiler, 0},
    {"no user program", "tools", true, false, "compile=fail", kCompileError, 0},
};

class Ch32HexRun : public ::testing::TestWithParam<Platform> {};

TEST_P(Ch32HexRun, AsTheHostRunsIt) {
  RunCases(kCh32HexCases, GetParam(), 1, [&](const Ch32HexCase& c) {
    auto tools = std::make_shared<ConsoleFolder>(GetParam(), c.folder, c.toolchain);
    if (c.program) tools->folder().Write("ch32v103/main.cpp", e2e::kCh32.hello);
    // Under Wine the desktop is the prefix's, shared by every run.
    e2e::WriteBytes(tools->Desktop() / "main.hex", kEarlier);
    Job job;
    job.folder = tools->path();
    job.run = [tools, &c] { return tools->RunTool("ch32hex", c.plan); };
    job.check = [tools, &c](const Ran& ran) {
      const std::string console = e2e::WithoutCarriageReturns(ran.outcome.output);
      if (*c.console) {
        EXPECT_NE(console.find(e2e::ConsoleBytes(tools->platform(), c.console)), npos) << console;
      }
      ExpectBoxes(tools->Boxes(), u8"提示", c.hex ? u8"编译成功 生成main.hex在桌面" : "");
      ExpectImage(tools->Desktop() / "main.hex", c.hex);
      ExpectProgram(tools->path() / "ch32v103/main.cpp", c.program);
      std::error_code ignored;
      fs::remove(tools->Desktop() / "main.hex", ignored);
    };
    return job;
  });
}

// ---- ch32drive

// Removable drives in folders of their own for the whole table, each holding an earlier
// image before every case. Under Wine each change of the drive letters restarts the
// wineserver, so the letters change only when a case asks for another number of drives.
class Drives {
 public:
  explicit Drives(Platform platform) : drives_(platform) {}

  // Exactly n removable drives for the runs in the folder.
  std::vector<fs::path> Use(const ConsoleFolder& tools, int n) {
    std::vector<fs::path> folders;
    for (int i = 0; i < n; ++i) {
      folders.push_back(root_.path() / ("drive" + std::to_string(i + 1)));
      e2e::WriteBytes(folders.back() / "download.bin", kEarlier);
    }
    drives_.Use(tools, folders);
    return folders;
  }

 private:
  e2e::Scratch root_{"lumo-e2e-drives"};
  e2e::RemovableDrives drives_;
};

struct Ch32DriveCase {
  const char* label;
  const char* folder;
  bool toolchain;
  bool program;  // ch32v103\main.cpp written
  const char* plan;
  int drives;
  const char* console;  // the key text on the console
  long image;           // the size of the image copied to every drive; 0: none
  bool linux_only = false;
  bool hung = false;  // the console tools' hung step runs with ch57build
};

// The cases without a drive come last, so that Wine is left without removable drives.
const Ch32DriveCase kCh32DriveCases[] = {
    {"copies to both drives", "tools", true, true, "convert=ok:3000", 2, u8"3000字节复制成功",
     3000},
    {"copies from the school's folder", kSchoolFolder, true, true, "convert=ok:3000", 2,
     u8"3000字节复制成功", 3000},
    {"compile error", "tools", true, true, "compile=fail", 2, kCompileError, 0},
    {"no toolchain", "tools", false, true, "", 2, kNoRiscvCompiler, 0},
    {"no user program", "tools", true, false, "compile=fail", 2, kCompileError, 0},
    {"no removable drive", "tools", true, true, "convert=ok:3000", 0, u8"没有找到硬件", 0},
};

class Ch32DriveRun : public ::testing::TestWithParam<Platform> {};

TEST_P(Ch32DriveRun, AsTheHostRunsIt) {
  Drives drives(GetParam());
  RunCases(kCh32DriveCases, GetParam(), 0, [&](const Ch32DriveCase& c) {
    auto tools = std::make_shared<ConsoleFolder>(GetParam(), c.folder, c.toolchain);
    if (c.program) tools->folder().Write("ch32v103/main.cpp", e2e::kCh32.hello);
    const std::vector<fs::path> folders = drives.Use(*tools, c.drives);
    Job job;
    job.folder = tools->path();
    job.run = [tools, &c] { return tools->RunTool("ch32drive", c.plan); };
    job.check = [tools, folders, &c](const Ran& ran) {
      const std::string console = e2e::WithoutCarriageReturns(ran.outcome.output);
      const Platform platform = tools->platform();
      EXPECT_NE(console.find(e2e::ConsoleBytes(platform, c.console)), npos) << console;
      EXPECT_EQ(Count(console, e2e::ConsoleBytes(platform, u8"字节复制成功")),
                c.image ? folders.size() : 0u)
          << console;
      EXPECT_EQ(Count(console, e2e::ConsoleBytes(platform, u8"没有找到硬件")),
                c.drives == 0 ? 1u : 0u)
          << console;
      EXPECT_EQ(tools->Boxes(), "");
      // The board takes an image of at least 4297 bytes: a shorter one is filled with zeros.
      std::string image = e2e::RecorderBytes(c.image);
      if (c.image) image.resize(std::max<size_t>(image.size(), 4297), '\0');
      for (const fs::path& drive : folders) {
        const std::string bytes = e2e::ReadBytes(drive / "download.bin");
        EXPECT_TRUE(bytes == (c.image ? image : kEarlier))
            << drive << " holds " << bytes.size() << " bytes";
      }
      EXPECT_FALSE(fs::exists(tools->path() / "download.bin"));
      ExpectProgram(tools->path() / "ch32v103/main.cpp", c.program);
    };
    return job;
  });
}

// ---- ch57build

struct Ch57Case {
  const char* label;
  const char* folder;
  bool toolchain;
  std::string program;  // ch57x\main.c; "" for none
  const char* plan;
  const char* console;  // the key text on the console
  long image;           // the size of ch57x\download.bin after the run; 0: none
  bool ble;             // linked with the BLE library
  bool linux_only = false;
  bool hung = false;
};

const char kPressKey[] = u8"请按开发板上下载键";

const Ch57Case kCh57Cases[] = {
    {"builds and starts the ISP program", "tools", true, kCh57Program, "convert=ok:1000", kPressKey,
     1000, false},
    {"BLE program", "tools", true, kCh57Program + e2e::kCh57BleCall, "convert=ok:1000", kPressKey,
     1000, true},
    {"builds from the school's folder", kSchoolFolder, true, kCh57Program, "convert=ok:1000",
     kPressKey, 1000, false},
    {"compile error", "tools", true, kCh57Program, "compile=fail", kCompileError, 0, false},
    {"no toolchain", "tools", false, kCh57Program, "", kNoRiscvCompiler, 0, false},
    {"no user program", "tools", true, "", "compile=fail", kCompileError, 0, false},
    {"hung converter", "tools", true, kCh57Program, "convert=hang",
     u8"程序 riscv-none-embed-objcopy 运行超过 10000 毫秒，已被停止。", 0, false, false,
     /*hung=*/true},
};

class Ch57BuildRun : public ::testing::TestWithParam<Platform> {};

TEST_P(Ch57BuildRun, AsTheHostRunsIt) {
  RunCases(kCh57Cases, GetParam(), 1, [&](const Ch57Case& c) {
    auto tools = std::make_shared<ConsoleFolder>(GetParam(), c.folder, c.toolchain);
    if (!c.program.empty()) tools->folder().Write("ch57x/main.c", c.program);
    tools->folder().Write("ch57x/download.bin", kEarlier);
    Job job;
    job.folder = tools->path();
    job.run = [tools, &c] { return tools->RunTool("ch57build", c.plan); };
    job.check = [tools, &c](const Ran& ran) {
      const std::string console = e2e::WithoutCarriageReturns(ran.outcome.output);
      const Platform platform = tools->platform();
      EXPECT_NE(console.find(e2e::ConsoleBytes(platform, c.console)), npos) << console;
      if (!c.image) {
        EXPECT_EQ(console.find(e2e::ConsoleBytes(platform, kPressKey)), npos);
      }
      EXPECT_EQ(tools->Boxes(), "");
      ExpectImage(tools->path() / "ch57x/download.bin", c.image);
      ExpectProgram(tools->path() / "ch57x/main.c", !c.program.empty());
      // The ISP program, started without being waited for, found this run's image (its
      // stand-in ends at once; the real one waits for the board's download key).
      std::vector<Record> records;
      std::vector<std::string> isp;
      Eventually(
          [&] {
            records = tools->Records();
            isp.clear();
            for (const Record& r : records)
              if (r.step == "isp") isp.push_back(r.extra);
            return !isp.empty() || !c.image;
          },
          seconds(2));
      EXPECT_EQ(isp, c.image ? std::vector<std::string>{std::to_string(c.image)}
                             : std::vector<std::string>{});
      if (c.image) {
        const auto link = std::find_if(records.begin(), records.end(),
                                       [](const Record& r) { return r.step == "link"; });
        ASSERT_NE(link, records.end());
        EXPECT_EQ(link->command.find("-lCH57xBLE") != npos, c.ble) << link->command;
      }
    };
    return job;
  });
}

const auto kPlatformName = [](const auto& info) { return e2e::Name(info.param); };

INSTANTIATE_TEST_SUITE_P(Release, StcprogRun, ::testing::ValuesIn(e2e::kPlatforms), kPlatformName);
INSTANTIATE_TEST_SUITE_P(Release, VoiceprogRun, ::testing::ValuesIn(e2e::kPlatforms),
                         kPlatformName);
INSTANTIATE_TEST_SUITE_P(Release, Ch32HexRun, ::testing::ValuesIn(e2e::kPlatforms), kPlatformName);
INSTANTIATE_TEST_SUITE_P(Release, Ch32DriveRun, ::testing::ValuesIn(e2e::kPlatforms),
                         kPlatformName);
INSTANTIATE_TEST_SUITE_P(Release, Ch57BuildRun, ::testing::ValuesIn(e2e::kPlatforms),
                         kPlatformName);

}  // namespace
