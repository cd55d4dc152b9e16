// The Linux meanings of the desktop and of removable drives, against fixtures of the XDG
// settings, the mount table and sysfs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/process.h"
#include "tests/support/test_util.h"

namespace fs = std::filesystem;

namespace {

// Restores a variable of the environment when the test ends.
class SavedVariable {
 public:
  explicit SavedVariable(const char* name) : name_(name) {
    const char* v = std::getenv(name);
    had_ = v != nullptr;
    if (had_) value_ = v;
  }
  ~SavedVariable() {
    if (had_) {
      setenv(name_, value_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  bool had_;
  std::string value_;
};

TEST(HostDesktop, XdgSettingElseDesktopUnderHome) {
  ScratchFolder scratch;
  SavedVariable home("HOME"), config("XDG_CONFIG_HOME");
  const std::string h = scratch.path().string();
  setenv("HOME", (h + "/").c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(host::DesktopFolder(), h + "/Desktop");

  fs::create_directories(scratch.path() / ".config");
  WriteFile(scratch.path() / ".config/user-dirs.dirs",
            "# written by the desktop\nXDG_MUSIC_DIR=\"$HOME/Music\"\n"
            "XDG_DESKTOP_DIR=\"$HOME/\xE6\xA1\x8C\xE9\x9D\xA2/\"\n");
  EXPECT_EQ(host::DesktopFolder(), h + "/\xE6\xA1\x8C\xE9\x9D\xA2");

  fs::create_directories(scratch.path() / "cfg");
  WriteFile(scratch.path() / "cfg/user-dirs.dirs", "XDG_DESKTOP_DIR=\"/srv/desk\"\n");
  setenv("XDG_CONFIG_HOME", (h + "/cfg").c_str(), 1);
  EXPECT_EQ(host::DesktopFolder(), "/srv/desk");

  unsetenv("HOME");
  EXPECT_EQ(host::DesktopFolder(), "");
}

TEST(HostDrives, RemovableDrivesAreMountsOfRemovableDisks) {
  ScratchFolder scratch;
  SavedVariable mounts_var("LUMO_MOUNTS"), sysfs_var("LUMO_SYSFS");
  const fs::path s = scratch.path();
  // sysfs: a partition of a removable disk, a card partition and a whole disk that are not.
  for (const char* d :
       {"devices/usb/sdz/sdz1", "devices/mmc/mmcblk9/mmcblk9p1", "devices/sdy", "class/block"})
    fs::create_directories(s / "sys" / d);
  WriteFile(s / "sys/devices/usb/sdz/removable", "1\n");
  WriteFile(s / "sys/devices/mmc/mmcblk9/removable", "0\n");
  WriteFile(s / "sys/devices/sdy/removable", "0\n");
  fs::create_directory_symlink("../../devices/usb/sdz/sdz1", s / "sys/class/block/sdz1");
  fs::create_directory_symlink("../../devices/mmc/mmcblk9/mmcblk9p1",
                               s / "sys/class/block/mmcblk9p1");
  fs::create_directory_symlink("../../devices/sdy", s / "sys/class/block/sdy");
  for (const char* d : {"board one", "card", "disk"}) fs::create_directory(s / d);

  const std::string table =
      "/dev/sda1 / ext4 rw 0 0\nproc /proc proc rw 0 0\n"
      "/dev/sdz1 " +
      s.string() +
      "/board\\040one vfat rw 0 0\n"
      "/dev/mmcblk9p1 " +
      s.string() +
      "/card vfat rw 0 0\n"
      "/dev/sdy " +
      s.string() + "/disk ext4 rw 0 0\n";
  WriteFile(s / "mounts", table);
  setenv("LUMO_MOUNTS", (s / "mounts").c_str(), 1);
  setenv("LUMO_SYSFS", (s / "sys").c_str(), 1);

  const std::vector<std::string> roots = host::DriveRoots();
  ASSERT_EQ(roots, (std::vector<std::string>{"/", s.string() + "/board one", s.string() + "/card",
                                             s.string() + "/disk"}));
  EXPECT_EQ(host::KindOfDrive(roots[0]), host::DriveKind::kOther);
  EXPECT_EQ(host::KindOfDrive(roots[1]), host::DriveKind::kRemovable);
  EXPECT_EQ(host::KindOfDrive(roots[2]), host::DriveKind::kOther);
  EXPECT_EQ(host::KindOfDrive(roots[3]), host::DriveKind::kOther);

  // Unmounted since the list was taken (the folder stays), or the folder itself gone.
  WriteFile(s / "mounts", "/dev/sda1 / ext4 rw 0 0\n");
  EXPECT_EQ(host::KindOfDrive(roots[1]), host::DriveKind::kNoRootDir);
  WriteFile(s / "mounts", table);
  fs::remove(s / "card");
  EXPECT_EQ(host::KindOfDrive(roots[2]), host::DriveKind::kNoRootDir);

  // A mount point that is a file (a file mounted over another, as in every container) is
  // passed over, not taken for a drive that vanished.
  WriteFile(s / "hosts", "127.0.0.1 localhost\n");
  WriteFile(s / "mounts", table + "/dev/sdz1 " + s.string() + "/hosts ext4 rw 0 0\n");
  EXPECT_EQ(host::KindOfDrive(s.string() + "/hosts"), host::DriveKind::kOther);
}

// A hidden start hands nothing of ours on: a reader of our output sees its end although the
// started program still runs.
// What is no regular file is refused at once, never waited on or read: a FIFO (whose open
// would wait for a writer), a link to an endless device, a folder.
TEST(HostFiles, ReadRegularFileRefusesWhatIsNoFile) {
  ScratchFolder scratch;
  ASSERT_EQ(mkfifo("fifo.c", 0644), 0);
  fs::create_symlink("/dev/zero", "zero.c");
  fs::create_directory("folder.c");
  for (const char* path : {"fifo.c", "zero.c", "folder.c"}) {
    SCOPED_TRACE(path);
    std::string read = "left";
    EXPECT_EQ(host::ReadRegularFile(path, 1 << 20, &read), host::FileRead::kNotAFile);
    EXPECT_EQ(read, "");
  }
}

// The file keeps its mode; on a disk too full for the new text the old one stays whole, and
// no new file is left beside it (the disk is a small tmpfs, which only root may mount).
TEST(HostFiles, ReplaceFileBytesKeepsTheModeAndOnAFullDiskTheOldText) {
  ScratchFolder scratch;
  WriteFile("main.c", "old");
  fs::permissions("main.c", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  size_t written = 0;
  EXPECT_TRUE(host::ReplaceFileBytes("main.c", "new", &written));
  EXPECT_EQ(fs::status("main.c").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  fs::create_directory("disk");
  if (std::system(("mount -t tmpfs -o size=64k tmpfs " + (scratch.path() / "disk").string() +
                   " 2>/dev/null")
                      .c_str()) != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here";
  const std::string old(20000, 'o');
  WriteFile("disk/main.c", old);
  WriteFile("disk/filler", std::string(64 * 1024 - 20000 - 8192, 'f'));
  EXPECT_FALSE(host::ReplaceFileBytes("disk/main.c", std::string(30000, 'n'), &written));
  const std::string after = ReadFile("disk/main.c");
  const bool lost = after != old;
  EXPECT_FALSE(fs::exists("disk/main.c.lumo-new"));
  std::system(("umount " + (scratch.path() / "disk").string()).c_str());
  EXPECT_FALSE(lost) << "the old text was cut";
}

TEST(HostStart, HiddenProgramKeepsNoHandleOfOurs) {
  ScratchFolder scratch;
  WriteFile("isp.sh",
            "#!/bin/sh\necho $$ > started.tmp && mv started.tmp started.txt\nexec sleep 5\n");
  fs::permissions("isp.sh", fs::perms::owner_all);
  EXPECT_FALSE(process::StartHidden("isp.exe"));  // no such program: nothing happens
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const int saved = dup(1);
  dup2(fds[1], 1);
  close(fds[1]);
  const bool started = process::StartHidden(".\\isp.sh");
  dup2(saved, 1);
  close(saved);
  char c;
  EXPECT_EQ(read(fds[0], &c, 1), 0);  // end of file at once: the child has no copy
  close(fds[0]);
  for (int i = 0; i < 100 && !fs::exists("started.txt"); ++i) usleep(20000);
  ASSERT_TRUE(fs::exists("started.txt"));
  EXPECT_TRUE(started);
  kill(std::stoi(ReadFile("started.txt")), SIGKILL);
}

}  // namespace
