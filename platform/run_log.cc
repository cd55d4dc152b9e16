#include "platform/run_log.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "lumo_version.h"
#include "platform/host.h"

namespace runlog {
namespace {

constexpr char kSeparator[] = "==== ";

// The most a log holds: the kept runs and the run written after them. A larger file is no log
// this program wrote; it is read no further and cut to nothing.
constexpr size_t kLargestLog = 16 * kKeptBytes;

struct Log {
  bool begun = false;
  std::unique_ptr<host::LogFile> file;  // open while the run goes on; none when no folder takes it
  // The file's lock, held for the whole run, so that no other run cuts the file or writes a
  // line into this run's block while it goes on.
  std::unique_ptr<host::FileLock> lock;
  std::string pending;           // recorded, not yet written
  std::string status;            // the status line last recorded
  unsigned long long start = 0;  // host::Milliseconds at Begin
};

Log& TheLog() {
  static Log log;
  return log;
}

// "2026-12-21 20:15:03 (UTC+08:00)": the local time and its offset from UTC.
std::string Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local = *std::localtime(&now);
  std::tm utc = *std::gmtime(&now);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  utc.tm_isdst = local.tm_isdst;
  const long offset = static_cast<long>(std::difftime(std::mktime(&local), std::mktime(&utc)));
  const long minutes = (offset < 0 ? -offset : offset) / 60;
  char zone[32];
  std::snprintf(zone, sizeof zone, " (UTC%c%02ld:%02ld)", offset < 0 ? '-' : '+', minutes / 60,
                minutes % 60);
  return std::string(text) + zone;
}

std::string Seconds(unsigned long long ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%8.3f s", static_cast<double>(ms) / 1000);
  return text;
}

// The offsets at which the blocks of a log's text begin.
std::vector<size_t> BlockStarts(const std::string& text) {
  std::vector<size_t> starts;
  for (size_t at = 0; at < text.size();) {
    if (text.compare(at, sizeof kSeparator - 1, kSeparator) == 0) starts.push_back(at);
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return starts;
}

// Cuts the file before a new block is added: at most kKeptRuns - 1 earlier runs, and of those
// only as many of the newest as fit into kKeptBytes. Text before the first block (a file that
// is not a log) goes too. False when the file ends inside a line (a run cut short by a full
// disk), so that the new block begins on a line of its own.
bool Cut(host::LogFile& file) {
  std::string text;
  if (!file.ReadAll(kLargestLog, &text)) {
    file.Rewrite(std::string());
    return true;
  }
  const std::vector<size_t> starts = BlockStarts(text);
  size_t keep = 0;  // the offset from which the file is kept
  if (starts.size() >= kKeptRuns || text.size() > kKeptBytes ||
      (!starts.empty() && starts[0] != 0)) {
    keep = text.size();
    for (size_t n = 0; n < starts.size() && n + 1 < kKeptRuns; ++n) {
      const size_t from = starts[starts.size() - 1 - n];
      if (text.size() - from > kKeptBytes) break;
      keep = from;
    }
    file.Rewrite(text.substr(keep));
  }
  return keep == text.size() || text.back() == '\n';
}

// Control characters of a value (a path, a command line, a line of a message) written as
// escapes, so that a name can neither begin a block nor move a terminal's cursor; a line
// break too when the value is one line.
std::string Escaped(const std::string& utf8, bool keep_line_breaks) {
  std::string out;
  out.reserve(utf8.size());
  for (const char c : utf8) {
    const unsigned char u = static_cast<unsigned char>(c);
    if ((u >= 0x20 && u != 0x7f) || (c == '\n' && keep_line_breaks)) {
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", u);
      out += hex;
    }
  }
  return out;
}

void Add(const std::string& line) {
  Log& log = TheLog();
  log.pending += Seconds(host::Milliseconds() - log.start) + "  " + Escaped(line, false) + '\n';
}

}  // namespace

void BeginIn(const std::string& program, const std::string& tool_folder,
             const std::string& user_folder) {
  Log& log = TheLog();
  log = Log();
  log.begun = true;
  log.start = host::Milliseconds();
  const std::string name = program + ".log";
  // The tool folder's log, else the user's own; a folder whose log another run of the program
  // is writing (a second start beside it) is passed over for the next, so that no block is cut
  // into two.
  for (const std::string& folder : {tool_folder + "logs", user_folder}) {
    if (folder.empty() || !host::MakeFolders(folder, 0755)) continue;
    auto lock = std::make_unique<host::FileLock>(folder + "\\" + program + ".lock");
    if (lock->state() == host::FileLock::State::kTaken) continue;
    auto file = std::make_unique<host::LogFile>(folder + "\\" + name);
    if (!file->is_open()) continue;
    log.lock = std::move(lock);
    log.file = std::move(file);
    break;
  }
  if (log.file && !Cut(*log.file)) log.pending = "\n";

  log.pending += std::string(kSeparator) + program + " " + LUMO_VERSION_TEXT + ", " + Now() + "\n";
  const auto value = [](const std::string& text) { return Escaped(text, false) + "\n"; };
  log.pending += "command line: " + value(host::ConsoleToUtf8(host::CommandLine()));
  log.pending += "tool folder: " + value(host::ConsoleToUtf8(host::NativePath(tool_folder)));
  log.pending += "current folder: " + value(host::ConsoleToUtf8(host::CurrentFolder()));
  log.pending += "system: " + value(host::SystemDescription());
  Flush();
}

void Begin(const std::string& program) {
  BeginIn(program, host::ToolFolder(), host::UserLogFolder());
}

void Note(const std::string& utf8) {
  if (!TheLog().begun) return;
  Add(utf8);
}

void Text(const std::string& utf8, size_t max) {
  Log& log = TheLog();
  if (!log.begun || utf8.empty()) return;
  const size_t shown = utf8.size() < max ? utf8.size() : max;
  size_t at = 0;
  while (at < shown) {
    size_t end = utf8.find('\n', at);
    if (end == std::string::npos || end > shown) end = shown;
    std::string line = utf8.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    log.pending += "            | " + Escaped(line, false) + '\n';
    at = end + 1;
  }
  if (shown < utf8.size())
    log.pending += "            | (" + std::to_string(utf8.size() - shown) + " more bytes)\n";
}

void Shown(const std::string& what, const std::string& utf8) {
  if (!TheLog().begun) return;
  Add(what + ":");
  Text(utf8, utf8.size());
  Flush();
}

void Status(const std::string& utf8) {
  Log& log = TheLog();
  if (!log.begun || utf8 == log.status) return;
  log.status = utf8;
  Add("status: " + utf8);
}

void Flush() {
  Log& log = TheLog();
  if (!log.begun || log.pending.empty()) return;
  if (log.file) log.file->Append(log.pending);
  // What could not be written is not kept: the run's memory stays what it was.
  log.pending.clear();
}

int End(int status) {
  Log& log = TheLog();
  if (!log.begun) return status;
  Add("exit status " + std::to_string(status));
  log.pending += '\n';
  Flush();
  log.begun = false;
  log.file.reset();
  log.lock.reset();
  return status;
}

}  // namespace runlog
