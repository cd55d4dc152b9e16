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

struct Log {
  bool begun = false;
  std::string path;  // the file; empty when no folder takes it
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
// is not a log) goes too.
void Cut(const std::string& path) {
  std::string text;
  if (!host::ReadFileBytes(path, &text)) return;
  const std::vector<size_t> starts = BlockStarts(text);
  if (starts.size() < kKeptRuns && text.size() <= kKeptBytes && (starts.empty() || starts[0] == 0))
    return;
  size_t keep = text.size();  // the offset from which the file is kept
  for (size_t n = 0; n < starts.size() && n + 1 < kKeptRuns; ++n) {
    const size_t from = starts[starts.size() - 1 - n];
    if (text.size() - from > kKeptBytes) break;
    keep = from;
  }
  host::WriteFileBytes(path, text.substr(keep));
}

// True when the file can be appended to in the folder (made when missing).
bool Writable(const std::string& folder, const std::string& file) {
  if (folder.empty() || !host::MakeFolders(folder)) return false;
  std::FILE* f = host::OpenFile(file, "ab");
  if (!f) return false;
  return std::fclose(f) == 0;
}

void Add(const std::string& line) {
  Log& log = TheLog();
  log.pending += Seconds(host::Milliseconds() - log.start) + "  " + line + '\n';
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
    if (!Writable(folder, folder + "\\" + name)) continue;
    auto lock = std::make_unique<host::FileLock>(folder + "\\" + program + ".lock");
    if (lock->state() == host::FileLock::State::kTaken) continue;
    log.path = folder + "\\" + name;
    log.lock = std::move(lock);
    break;
  }
  if (!log.path.empty()) Cut(log.path);

  log.pending = std::string(kSeparator) + program + " " + LUMO_VERSION_TEXT + ", " + Now() + "\n";
  log.pending += "command line: " + host::ConsoleToUtf8(host::CommandLine()) + "\n";
  log.pending += "tool folder: " + host::ConsoleToUtf8(host::NativePath(tool_folder)) + "\n";
  log.pending += "current folder: " + host::ConsoleToUtf8(host::CurrentFolder()) + "\n";
  log.pending += "system: " + host::SystemDescription() + "\n";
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
    log.pending += "            | " + line + '\n';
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
  if (!log.path.empty()) {
    if (std::FILE* f = host::OpenFile(log.path, "ab")) {
      std::fwrite(log.pending.data(), 1, log.pending.size(), f);
      std::fclose(f);
    }
  }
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
  return status;
}

}  // namespace runlog
