#include "release_cases.h"

#include <unistd.h>

#include <algorithm>
#include <thread>

#include "lumo_version.h"

namespace fs = std::filesystem;

namespace e2e::release {

namespace {

constexpr size_t npos = std::string::npos;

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

// Fails with what still runs in the folder after a grace of 2 s: Wine's processes end a
// little after the program that started them has returned.
void ExpectNothingLeftRunning(const fs::path& folder) {
  std::vector<std::string> left;
  const bool ended = Eventually(
      [&] {
        left = RunningIn(folder);
        return left.empty();
      },
      std::chrono::seconds(2));
  std::string list;
  for (const std::string& p : left) list += "  " + p + "\n";
  EXPECT_TRUE(ended) << "still running in the tool folder after the run:\n" << list;
}

// The case's steps, the command lines of its first records, and the texts of the Linux
// terminal view.
void ExpectRecordsAndTexts(const CaseBase& c, const Job& job, const Ran& ran) {
  const std::vector<Record> records = job.tools->Records();
  if (c.steps) {
    EXPECT_EQ(e2e::Steps(records), *c.steps);
  }
  for (size_t i = 0; i < c.lines.size(); ++i) {
    ASSERT_LT(i, records.size()) << "no record for the line " << c.lines[i];
    EXPECT_EQ(records[i].command, job.tools->Expected(ToolLine(job.tool, c.lines[i])))
        << c.lines[i];
  }
  if (job.tools->platform() != Platform::kLinux) return;
  for (const std::string& text : c.linux_shows)
    EXPECT_NE(ran.outcome.output.find(text), npos) << text << "\n" << ran.outcome.output;
  for (const std::string& text : c.linux_hides)
    EXPECT_EQ(ran.outcome.output.find(text), npos) << text << "\n" << ran.outcome.output;
}

// The lines of a text that the run log indents under a record, one a line.
std::string LoggedText(const std::string& text) {
  std::string logged;
  size_t at = 0;
  for (;;) {
    const size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end == npos ? npos : end - at);
    if (end == npos && line.empty() && at > 0) break;
    logged += "            | " + line + "\n";
    if (end == npos) break;
    at = end + 1;
  }
  return logged;
}

// The run's block of the run log: one block for the one run, that the teacher can follow: the
// tool and its version first, every step the recorders saw, every hand-off, every message box
// word for word, every console line as the console showed it, the case's own texts in order,
// and the exit status last.
void ExpectRunLog(const CaseBase& c, const Job& job, const Ran& ran, int status) {
  const ConsoleFolder& tools = *job.tools;
  const std::string block = RunLogBlock(tools, job.tool);
  if (block.empty()) return;
  if (!ran.outcome.timed_out) {
    const std::string end = "exit status " + std::to_string(status) + "\n\n";
    EXPECT_EQ(block.compare(block.size() - std::min(block.size(), end.size()), npos, end), 0)
        << "the block does not end with its exit status:\n"
        << block;
  }
  const auto count = [&](const std::string& text) {
    size_t n = 0;
    for (size_t at = block.find(text); at != npos; at = block.find(text, at + 1)) ++n;
    return n;
  };
  size_t toolchain = 0, handed = 0;
  for (const Record& r : tools.Records()) {
    if (r.step == "compile" || r.step == "link" || r.step == "convert") ++toolchain;
    if (r.step == "merge" || r.step == "download") ++handed;
  }
  EXPECT_GE(count("  step: "), toolchain) << block;
  EXPECT_EQ(count("  hand-off: "), handed) << block;

  // The boxes, as LUMO_MSGBOX_LOG has them: title, tab, text with \n for its line ends.
  const std::string boxes = tools.Boxes();
  for (size_t at = 0; at < boxes.size();) {
    const size_t end = boxes.find('\n', at);
    const std::string line = boxes.substr(at, end - at);
    at = end == npos ? boxes.size() : end + 1;
    const size_t tab = line.find('\t');
    std::string text = line.substr(tab + 1);
    for (size_t n; (n = text.find("\\n")) != npos;) text.replace(n, 2, "\n");
    const std::string record = "message box \"" + line.substr(0, tab) + "\":\n" + LoggedText(text);
    EXPECT_NE(block.find(record), npos) << "the box is not in the run log:\n"
                                        << record << "\nlog:\n"
                                        << block;
  }
  // Every console line the log names was on the console, in the console's encoding.
  const std::string output = WithoutCarriageReturns(ran.outcome.output);
  for (size_t at = block.find("  console:\n"); at != npos;
       at = block.find("  console:\n", at + 1)) {
    std::string text;
    for (size_t line = block.find('\n', at) + 1; block.compare(line, 14, "            | ") == 0;) {
      const size_t end = block.find('\n', line);
      text += block.substr(line + 14, end - line - 14) + "\n";
      line = end + 1;
    }
    EXPECT_NE(output.find(ConsoleBytes(tools.platform(), text)), npos)
        << "the run log has a console line that the console did not show:\n"
        << text << "\noutput:\n"
        << output;
  }
  size_t from = 0;
  for (const std::string& text : c.logged) {
    const size_t at = block.find(text, from);
    EXPECT_NE(at, npos) << "not in the run log (in order): " << text << "\nlog:\n" << block;
    if (at != npos) from = at + text.size();
  }
}

}  // namespace

std::string RunLogBlock(const ConsoleFolder& tools, const std::string& tool) {
  const fs::path file = tools.path() / "logs" / (tool + ".log");
  const std::string log = ReadBytes(file);
  const std::string head = "==== " + tool + " " + LUMO_VERSION_TEXT + ", ";
  EXPECT_EQ(log.compare(0, head.size(), head), 0) << file << " does not begin a block:\n" << log;
  EXPECT_EQ(log.find("\n==== "), npos) << file << " holds more than this run's block:\n" << log;
  return log.compare(0, head.size(), head) == 0 ? log : std::string();
}

bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// Each as "pid: command line (in folder)"; the folder as Linux names it or as Wine's
// programs do.
std::vector<std::string> RunningIn(const fs::path& folder) {
  const std::string linux_name = folder.string();
  const std::string wine_name = AsciiLower(PlatformPath(Platform::kWindows, folder));
  const std::string self = std::to_string(getpid());
  std::vector<std::string> found;
  std::error_code error;
  for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
    const std::string pid = it->path().filename().string();
    if (pid == self || pid.find_first_not_of("0123456789") != npos) continue;
    std::string command = ReadBytes(it->path() / "cmdline");
    std::replace(command.begin(), command.end(), '\0', ' ');
    std::error_code gone;
    const std::string cwd = fs::read_symlink(it->path() / "cwd", gone).string();
    if (Names(command, linux_name) || Names(AsciiLower(command), wine_name) ||
        Names(cwd, linux_name))
      found.push_back(pid + ": " + command + "(in " + cwd + ")");
  }
  return found;
}

void ExpectBox(const ConsoleFolder& tools, const std::string& title, const std::string& text) {
  const std::string shown = expected::Fill(text, {{"{ports}", tools.PortHelp()}});
  EXPECT_EQ(tools.Boxes(),
            text.empty() ? std::string() : BoxLine(title, RecorderText(tools.platform(), shown)));
}

void ExpectConsole(const ConsoleFolder& tools, const Ran& ran, const std::string& utf8) {
  EXPECT_EQ(WithoutCarriageReturns(ran.outcome.output), ConsoleBytes(tools.platform(), utf8));
}

void ExpectImage(const fs::path& file, long size, long filled_to) {
  if (size == 0) {
    EXPECT_FALSE(fs::exists(file)) << file << " is left behind";
    return;
  }
  const std::string bytes = ReadBytes(file);
  std::string expected = RecorderBytes(size);
  if (static_cast<long>(expected.size()) < filled_to) expected.resize(filled_to, '\xFF');
  EXPECT_TRUE(bytes == expected) << file << " holds " << bytes.size() << " bytes, not this run's "
                                 << expected.size();
}

void ExpectProgram(const fs::path& file, bool written) {
  if (!written) {
    EXPECT_FALSE(fs::exists(file)) << "a user program appeared at " << file;
    return;
  }
  const std::string prepared = ReadBytes(file);
  const std::string glyphs = GlyphArray(prepared, kHelloArray);
  EXPECT_EQ(glyphs.size(), 64u) << prepared;
  EXPECT_NE(glyphs.find_first_not_of('\0'), npos) << "blank glyphs in\n" << prepared;
}

std::vector<Record> RecordsOnceThey(const ConsoleFolder& tools,
                                    const std::function<bool(const std::vector<Record>&)>& done) {
  std::vector<Record> records;
  Eventually(
      [&] {
        records = tools.Records();
        return done(records);
      },
      std::chrono::seconds(2));
  return records;
}

Ran Timed(const std::function<Outcome()>& run) {
  const auto start = std::chrono::steady_clock::now();
  Outcome outcome = run();
  return {std::move(outcome), std::chrono::steady_clock::now() - start};
}

// A hung step is ended at its limit of 10 s, with the tool going on from there.
void Finish(const CaseBase& c, const Job& job, const Ran& ran, int status) {
  if (ran.outcome.output.find("wine: failed to open") != npos)
    ADD_FAILURE() << "Wine could not start the program in " << job.tools->path()
                  << " (without the zh_CN.UTF-8 locale, which scripts/setup makes, Wine cannot "
                     "name Chinese paths)";
  EXPECT_FALSE(ran.outcome.timed_out) << ran.outcome.output;
  EXPECT_EQ(ran.outcome.status, status) << ran.outcome.output;
  if (c.hung) {
    EXPECT_GE(ran.took, std::chrono::seconds(10));
    EXPECT_LT(ran.took, std::chrono::seconds(25));
  }
  ExpectNothingLeftRunning(job.tools->path());
  job.check(ran);
  ExpectRecordsAndTexts(c, job, ran);
  ExpectRunLog(c, job, ran, status);
}

}  // namespace e2e::release
