// The run log: where a run's block goes, how the file keeps its size without losing the run
// being written, and that a log nobody can write changes nothing.
#include "platform/run_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "lumo_version.h"
#include "tests/support/test_util.h"

namespace fs = std::filesystem;

namespace {

// A folder as the tools name it: with its separator at the end.
std::string Folder(const fs::path& path) {
  return path.string() + static_cast<char>(fs::path::preferred_separator);
}

// n blocks of a run log, each of about size bytes, numbered from 1.
std::string Blocks(int n, size_t size) {
  std::string log;
  for (int i = 1; i <= n; ++i) {
    const std::string head = "==== old " + std::to_string(i) + "\n";
    log += head + std::string(size > head.size() + 1 ? size - head.size() - 1 : 0, 'x') + "\n";
  }
  return log;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(RunLog, GoesToTheToolFolderElseToTheUsersFolderElseNowhere) {
  const struct {
    const char* what;
    bool logs_is_a_file;   // the tool folder's logs folder cannot be made
    bool user_blocked;     // the user's folder cannot be made either
    const char* expected;  // where the block goes: "tools", "user" or "" (nowhere)
  } cases[] = {
      {"a writable tool folder", false, false, "tools"},
      {"a tool folder that cannot take logs", true, false, "user"},
      {"no folder at all", true, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder scratch;
    const fs::path tools = scratch.path() / "tools";
    fs::create_directories(tools);
    if (c.logs_is_a_file) WriteFile(tools / "logs", "not a folder");
    // The user's folder may be several levels below what exists.
    const fs::path user = scratch.path() / "state" / "lumoblock";
    if (c.user_blocked) WriteFile(scratch.path() / "state", "not a folder");

    runlog::BeginIn("tool", Folder(tools), user.string());
    runlog::Note("a note");
    EXPECT_EQ(runlog::End(7), 7);

    const fs::path in_tools = tools / "logs" / "tool.log";
    const fs::path in_user = user / "tool.log";
    const std::string expected = c.expected;
    EXPECT_EQ(fs::exists(in_tools), expected == "tools");
    EXPECT_EQ(fs::exists(in_user), expected == "user");
    if (expected.empty()) continue;
    const std::string log = ReadFile(expected == "tools" ? in_tools : in_user);
    EXPECT_EQ(log.rfind(std::string("==== tool ") + LUMO_VERSION_TEXT + ", ", 0), 0u) << log;
    EXPECT_NE(log.find("\ntool folder: "), std::string::npos) << log;
    EXPECT_NE(log.find("\nsystem: "), std::string::npos) << log;
    EXPECT_NE(log.find("  a note\n"), std::string::npos) << log;
    EXPECT_EQ(log.substr(log.size() - 15), "exit status 7\n\n") << log;
  }
}

// The file is cut when a run begins: the earlier runs that fit into the bounds stay, newest
// first, and the new run is always written whole.
TEST(RunLog, KeepsTheLastRunsWithinItsBounds) {
  const struct {
    const char* what;
    std::string before;
    size_t kept_old;         // earlier blocks left
    const char* first_kept;  // the head of the first of them; nullptr when none is
  } cases[] = {
      {"a few runs", Blocks(5, 100), 5, "==== old 1\n"},
      {"as many runs as it keeps", Blocks(static_cast<int>(runlog::kKeptRuns), 100),
       runlog::kKeptRuns - 1, "==== old 2\n"},
      {"more runs than it keeps", Blocks(25, 100), runlog::kKeptRuns - 1, "==== old 7\n"},
      {"large runs", Blocks(3, 600 << 10), 1, "==== old 3\n"},
      {"one run past the size", Blocks(1, (1 << 20) + 4096), 0, nullptr},
      {"text that is no block", "stray text\n" + Blocks(2, 100), 2, "==== old 1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder scratch;
    const fs::path file = scratch.path() / "logs" / "tool.log";
    fs::create_directories(file.parent_path());
    WriteFile(file, c.before);

    runlog::BeginIn("tool", Folder(scratch.path()), "");
    runlog::Note("this run");
    runlog::End(0);

    const std::string log = ReadFile(file);
    EXPECT_EQ(Count(log, "==== old "), c.kept_old);
    if (c.first_kept) {
      EXPECT_EQ(log.rfind(c.first_kept, 0), 0u) << log.substr(0, 200);
    }
    // The new run is the last block, whole.
    const size_t last = log.rfind("==== tool ");
    ASSERT_NE(last, std::string::npos);
    EXPECT_NE(log.find("  this run\n", last), std::string::npos);
    EXPECT_EQ(log.substr(log.size() - 15), "exit status 0\n\n");
    EXPECT_LE(log.size() - last, runlog::kKeptBytes);
  }
}

// A message box may wait for the pupil as long as it likes, or the tool may be ended while it
// shows: what led to it is on the disk before it is shown. Long texts are bounded.
TEST(RunLog, WritesBeforeABoxAndBoundsLongTexts) {
  ScratchFolder scratch;
  runlog::BeginIn("tool", Folder(scratch.path()), "");
  runlog::Note("step: compile");
  runlog::Text(std::string(30, 'a') + "\nsecond line\r\n", 10);
  runlog::Shown("message box \"tool\"", "line one\nline two");
  const std::string before_end = ReadFile(scratch.path() / "logs" / "tool.log");
  EXPECT_NE(before_end.find("  step: compile\n"
                            "            | aaaaaaaaaa\n"
                            "            | (" +
                            std::to_string(30 + 14 - 10) + " more bytes)\n"),
            std::string::npos)
      << before_end;
  EXPECT_NE(before_end.find("  message box \"tool\":\n"
                            "            | line one\n"
                            "            | line two\n"),
            std::string::npos)
      << before_end;
  EXPECT_EQ(before_end.find("exit status"), std::string::npos);
  runlog::Status("编译中");
  runlog::Status("编译中");  // unchanged: not again
  runlog::End(1);
  const std::string log = ReadFile(scratch.path() / "logs" / "tool.log");
  EXPECT_EQ(Count(log, "status: 编译中"), 1u) << log;
}

// What a name or a program's output holds cannot forge a block or move a terminal's cursor:
// every value's control characters are escaped, and a step's lines keep only their breaks.
// A file that a full disk left ending inside a line gets its next block on a line of its own.
TEST(RunLog, ValuesCannotBeginABlock) {
  ScratchFolder scratch;
  const fs::path file = scratch.path() / "logs" / "tool.log";
  fs::create_directories(file.parent_path());
  WriteFile(file, "==== tool 0.1, earlier\n    0.001 s  cut sho");
  runlog::BeginIn("tool", Folder(scratch.path()), "");
  runlog::Note("folder: a\n==== forged 9.9, then\x1b[2J\tb\r");
  runlog::Text("line one\n==== forged\x1b[31m\x7f\nline\tthree\r\n", 1000);
  runlog::End(0);
  const std::string log = ReadFile(file);
  EXPECT_EQ(Count(log, "\n==== "), 1u) << log;
  EXPECT_NE(log.find("cut sho\n==== tool "), std::string::npos) << log;
  EXPECT_NE(log.find("  folder: a\\n==== forged 9.9, then\\x1b[2J\\tb\\r\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("            | line one\n"
                     "            | ==== forged\\x1b[31m\\x7f\n"
                     "            | line\\tthree\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find('\x1b'), std::string::npos);
}

#ifndef _WIN32
// Something other than a regular file planted where the log goes is never followed, waited on
// or read without end: the run has no log and goes on as if none could be written, and what
// the link names is left as it was. A regular file too large to be a log is cut to nothing.
TEST(RunLog, OnlyARegularFileIsALog) {
  const struct {
    const char* what;
    const char* plant;  // "link", "fifo", "zero", "folder", "large"
  } cases[] = {
      {"a link to another file", "link"},
      {"a FIFO", "fifo"},
      {"a link to an endless device", "zero"},
      {"a folder", "folder"},
      {"a regular file past any log's size", "large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder scratch;
    const fs::path file = scratch.path() / "logs" / "tool.log";
    fs::create_directories(file.parent_path());
    const fs::path target = scratch.path() / "target";
    const std::string kept = Blocks(30, 100);
    WriteFile(target, kept);
    const std::string plant = c.plant;
    if (plant == "link") fs::create_symlink(target, file);
    if (plant == "fifo") {
      ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
    }
    if (plant == "zero") fs::create_symlink("/dev/zero", file);
    if (plant == "folder") fs::create_directory(file);
    if (plant == "large") WriteFile(file, std::string((size_t{16} << 20) + 1, 'x'));

    runlog::BeginIn("tool", Folder(scratch.path()), "");
    runlog::Note("this run");
    EXPECT_EQ(runlog::End(3), 3);

    EXPECT_EQ(ReadFile(target), kept);
    if (plant == "large") {
      const std::string log = ReadFile(file);
      EXPECT_EQ(log.rfind("==== tool ", 0), 0u) << log.substr(0, 100);
      EXPECT_NE(log.find("  this run\n"), std::string::npos);
    } else {
      EXPECT_EQ(fs::symlink_status(file).type(), plant == "fifo"     ? fs::file_type::fifo
                                                 : plant == "folder" ? fs::file_type::directory
                                                                     : fs::file_type::symlink);
    }
  }
}

// A permissive umask (000) makes no folder or log that others may write.
TEST(RunLog, MadeWritableByItsOwnerOnly) {
  ScratchFolder scratch;
  const mode_t before = umask(0);
  runlog::BeginIn("tool", Folder(scratch.path()), "");
  runlog::End(0);
  umask(before);
  const fs::path folder = scratch.path() / "logs";
  EXPECT_EQ(fs::status(folder).permissions(), fs::perms(0755));
  EXPECT_EQ(fs::status(folder / "tool.log").permissions(), fs::perms(0644));
}
#endif

}  // namespace
