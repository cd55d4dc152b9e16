// Which files the run log may be opened through. Wine shows a Unix link as a plain file and
// makes no links of its own, so the kinds a real Windows reports are given as it reports them;
// a real file and a real folder are opened under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/host.h"
#include "platform/win32_files.h"
#include "tests/support/test_util.h"

namespace {

TEST(LogFileWin32, NeverThroughALinkYetThroughASyncedFilesPoint) {
  constexpr DWORD kReparse = FILE_ATTRIBUTE_REPARSE_POINT;
  constexpr DWORD kCloud = 0x9000601A;  // a synced folder's file (IO_REPARSE_TAG_CLOUD_6)
  constexpr DWORD kDedup = 0x80000013;  // a deduplicated volume's file (IO_REPARSE_TAG_DEDUP)
  const struct {
    const char* what;
    DWORD attributes, tag, type;
    Opened expected;
  } cases[] = {
      {"a file", FILE_ATTRIBUTE_ARCHIVE, 0, FILE_TYPE_DISK, Opened::kFile},
      {"a symbolic link", FILE_ATTRIBUTE_ARCHIVE | kReparse, IO_REPARSE_TAG_SYMLINK, FILE_TYPE_DISK,
       Opened::kLink},
      {"a mount point", FILE_ATTRIBUTE_DIRECTORY | kReparse, IO_REPARSE_TAG_MOUNT_POINT,
       FILE_TYPE_DISK, Opened::kLink},
      {"a synced folder's file", FILE_ATTRIBUTE_ARCHIVE | kReparse | FILE_ATTRIBUTE_OFFLINE, kCloud,
       FILE_TYPE_DISK, Opened::kReparsedFile},
      {"a deduplicated file", FILE_ATTRIBUTE_ARCHIVE | kReparse, kDedup, FILE_TYPE_DISK,
       Opened::kReparsedFile},
      {"a folder", FILE_ATTRIBUTE_DIRECTORY, 0, FILE_TYPE_DISK, Opened::kOther},
      {"a pipe", FILE_ATTRIBUTE_NORMAL, 0, FILE_TYPE_PIPE, Opened::kOther},
      {"a device", FILE_ATTRIBUTE_NORMAL, 0, FILE_TYPE_CHAR, Opened::kOther},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(OpenedAs(c.attributes, c.tag, c.type), c.expected);
  }

  ScratchFolder scratch;
  WriteFile(scratch.path() / "tool.log", "==== old\n");
  host::LogFile file((scratch.path() / "tool.log").string());
  ASSERT_TRUE(file.is_open());
  std::string bytes;
  EXPECT_TRUE(file.ReadAll(100, &bytes));
  EXPECT_EQ(bytes, "==== old\n");
  EXPECT_FALSE(file.ReadAll(3, &bytes));
  std::filesystem::create_directory(scratch.path() / "folder.log");
  EXPECT_FALSE(host::LogFile((scratch.path() / "folder.log").string()).is_open());
}

}  // namespace
