// The tables of the release suites (release_window_test.cc, release_console_test.cc): each
// case is a run of one tool as the host runs it, set up and checked by name, and the runner
// that runs a table and checks what every run must show.
#ifndef LUMO_TESTS_E2E_RELEASE_CASES_H_
#define LUMO_TESTS_E2E_RELEASE_CASES_H_

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fixtures.h"

namespace e2e::release {

// A school's tool folder: blanks, Chinese characters, and an upper-case M in the program's
// path that must not pass for the M of the port.
inline constexpr char kSchoolFolder[] = u8"Lumo 工具 Music";

// What an earlier run left where this run's outputs go.
inline constexpr char kEarlier[] = "an image of an earlier run";

// The texts of the recorders' planned failures and of the tools' own reports, as a message
// box (\n written as two characters) and as the console shows them.
// The lead line names the stage; the recorders' words name no line of the pupil's program.
inline constexpr char kSdccCompileError[] =
    u8"编译出错：请按下面的提示修改程序。\\nsdcc.exe: error: planned failure of the compile "
    u8"step\\n";
inline constexpr char kRiscvCompileError[] =
    u8"编译出错：请按下面的提示修改程序。\\n"
    "riscv-none-embed-g++: error: planned failure of the compile step\\n";
inline constexpr char kRiscvCompileErrorLine[] =
    u8"编译出错：请按下面的提示修改程序。\n"
    "riscv-none-embed-g++: error: planned failure of the compile step\n";
inline constexpr char kNoRiscvCompiler[] =
    u8"无法启动程序 riscv-none-embed-g++：找不到该程序或它无法运行。";
// {ports}: the PC's ports that the tool lists after the message (ConsoleFolder::PortHelp).
inline constexpr char kPortNotThere[] =
    u8"COM3 没有发现，或被其它设备占用\\n（这台电脑现在没有 COM3）{ports}";
inline constexpr char kPortHeld[] =
    u8"COM3 没有发现，或被其它设备占用\\n（COM3 正被其它程序使用，请关掉它）{ports}";

// What every case says, whatever its tool.
struct CaseBase {
  explicit CaseBase(const char* what) : label(what) {}

  const char* label;
  const char* folder = "tools";  // the tool folder's name
  bool toolchain = true;         // recorders for the tool's toolchain
  bool program = true;           // the family's program written before the run
  std::string plan;              // the recorders' plan
  // The recorders' steps, in order, when the case checks them.
  std::optional<std::vector<std::string>> steps;
  // The entries of tool_lines.h that the first records' command lines are, in order.
  std::vector<std::string> lines;
  // Texts that the Linux tool's terminal view shows, and texts it never shows.
  std::vector<std::string> linux_shows;
  std::vector<std::string> linux_hides;
  bool linux_only = false;  // what Wine cannot show
  bool hung = false;        // a step hangs until its limit of 10 s
  // Texts that the run's block of the run log holds, in this order.
  std::vector<std::string> logged;
};

// A case of a table, set by name, each setter returning the case:
//   StcCase("no port").Plan("convert=ok:1000").Box(kPortNotThere).Image(1000)
template <typename Row>
struct Case : CaseBase {
  explicit Case(const char* what) : CaseBase(what) {}

  Row& In(const char* name) { return Set(folder, name); }
  Row& WithoutToolchain() { return Set(toolchain, false); }
  Row& WithoutProgram() { return Set(program, false); }
  Row& Plan(const char* text) { return Set(plan, text); }
  Row& Steps(std::vector<std::string> names) { return Set(steps, std::move(names)); }
  Row& Lines(std::vector<std::string> entries) { return Set(lines, std::move(entries)); }
  Row& LinuxShows(std::vector<std::string> texts) { return Set(linux_shows, std::move(texts)); }
  Row& LinuxHides(std::vector<std::string> texts) { return Set(linux_hides, std::move(texts)); }
  Row& LinuxOnly() { return Set(linux_only, true); }
  Row& Hung() { return Set(hung, true); }
  Row& Logs(std::vector<std::string> texts) { return Set(logged, std::move(texts)); }

 protected:
  template <typename Field, typename Value>
  Row& Set(Field& field, Value&& value) {
    field = std::forward<Value>(value);
    return static_cast<Row&>(*this);
  }
};

// A run and how long it took.
struct Ran {
  Outcome outcome;
  std::chrono::steady_clock::duration took{};
};

// One case made ready: the tool folder it runs in and the tool, what runs the tool (and
// whatever plays the board), and what checks the tool's own outcome.
struct Job {
  std::shared_ptr<const ConsoleFolder> tools;
  std::string tool;
  std::function<Outcome()> run;
  std::function<void(const Ran&)> check;
};

// The one message box of a run with the title and the text; none when the text is empty.
// {ports} in the text stands for the port help of the tool folder.
void ExpectBox(const ConsoleFolder& tools, const std::string& title, const std::string& text);
// The console text of the run, exactly.
void ExpectConsole(const ConsoleFolder& tools, const Ran& ran, const std::string& utf8);
// The file after the run: this run's output of size bytes (filled up with 0xFF to filled_to, as
// makebin fills its image), or (size 0) no file at all.
void ExpectImage(const std::filesystem::path& file, long size, long filled_to = 0);
// The pupil's program after the run: prepared for the board with the glyphs of 你好 taken
// from the font files of the tool folder; or, when the pupil had none, still none.
void ExpectProgram(const std::filesystem::path& file, bool written);
// The records of the run once the condition holds of them, or after 2 s: for a program the
// tool starts without waiting for it.
std::vector<Record> RecordsOnceThey(const ConsoleFolder& tools,
                                    const std::function<bool(const std::vector<Record>&)>& done);

// The processes other than this one that run in the folder or name it.
std::vector<std::string> RunningIn(const std::filesystem::path& folder);
// Waits up to the limit for the condition.
bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit);

Ran Timed(const std::function<Outcome()>& run);
// The run log of the tool in the tool folder: its one block, or a failure and nothing.
std::string RunLogBlock(const ConsoleFolder& tools, const std::string& tool);
// Checks what every run must show (its status, no time-out, nothing left running, the
// case's steps, lines and Linux texts, its block of the run log) and the tool's own outcome.
void Finish(const CaseBase& c, const Job& job, const Ran& ran, int status);

// Runs the cases that apply to the platform, each tool run ending with the status. A case
// whose step hangs costs that step's limit, so it starts first and runs beside the others;
// while it runs, the scan for what is left running must see it, so that the scan that
// passes the other cases is known to look in the right places.
template <typename Row, size_t N, typename Prepare>
void RunCases(const Row (&cases)[N], Platform platform, int status, Prepare prepare) {
  struct Beside {
    const Row* c;
    Job job;
    std::future<Ran> ran;
  };
  std::vector<Beside> beside;
  const auto applies = [&](const Row& c) { return !c.linux_only || platform == Platform::kLinux; };
  for (const Row& c : cases) {
    if (!c.hung || !applies(c)) continue;
    SCOPED_TRACE(c.label);
    Job job = prepare(c);
    std::future<Ran> ran = std::async(std::launch::async, Timed, job.run);
    EXPECT_TRUE(
        Eventually([&] { return !RunningIn(job.tools->path()).empty(); }, std::chrono::seconds(5)))
        << "the scan does not see the tool running in " << job.tools->path();
    beside.push_back({&c, std::move(job), std::move(ran)});
  }
  for (const Row& c : cases) {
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

inline const auto kPlatformName = [](const auto& info) { return Name(info.param); };

}  // namespace e2e::release

#endif  // LUMO_TESTS_E2E_RELEASE_CASES_H_
