// ch32drive and removable drives: on Linux mounted file systems of removable disks (a mount
// table and sysfs fixture), under Wine drive letters of type floppy.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures.h"

namespace fs = std::filesystem;

namespace {

using e2e::ConsoleFolder;
using e2e::Outcome;
using e2e::Platform;

class DriveRun : public ::testing::TestWithParam<Platform> {
 protected:
  // Removable drives in this order, in folders with a blank in their names.
  std::vector<fs::path> Drives(const ConsoleFolder& tools, int count) {
    std::vector<fs::path> folders;
    for (int i = 0; i < count; ++i)
      folders.push_back(tools.folder().scratch() / ("drive " + std::to_string(i + 1)));
    drives_.Use(tools, folders);
    return folders;
  }

  e2e::RemovableDrives drives_{GetParam()};
};

// The image of 3000 bytes, filled up to 4297, and no removable drive at all are cases of
// the release table (release_console_test.cc); here the sizes from 4297 on, onto drives
// whose mount points hold a blank.
TEST_P(DriveRun, EveryRemovableDriveGetsTheFilledImage) {
  for (long size : {4297L, 5000L}) {
    SCOPED_TRACE(size);
    ConsoleFolder tools(GetParam());
    tools.folder().Write("ch32v103/main.cpp", e2e::kCh32.hello);
    const std::vector<fs::path> drives = Drives(tools, 2);
    e2e::WriteBytes(drives[1] / "download.bin", "an image of an earlier day, to be replaced");
    const Outcome run = tools.RunTool("ch32drive", "convert=ok:" + std::to_string(size));
    EXPECT_EQ(run.status, 0);
    const std::string line = std::to_string(size) + u8"字节复制成功\n";
    EXPECT_EQ(e2e::WithoutCarriageReturns(run.output), e2e::ConsoleBytes(GetParam(), line + line));
    std::string image = e2e::RecorderBytes(size);
    if (size < 4297) image += std::string(4297 - size, '\0');
    for (const fs::path& d : drives) EXPECT_EQ(e2e::ReadBytes(d / "download.bin"), image) << d;
    for (const char* gone : {"ch32v103/out/main.o", "download.bin", "user.elf"})
      EXPECT_FALSE(fs::exists(tools.path() / gone)) << gone;
  }
}

// After a failed build no image reaches a drive: neither one of an earlier run nor one that
// a failed step left behind.
TEST_P(DriveRun, FailedBuildCopiesNothing) {
  const struct {
    const char* plan;
    std::string report;
  } cases[] = {
      {"link=fail", std::string(e2e::kLinkLead) +
                        "\nriscv-none-embed-g++: error: planned failure of the link step\n"},
      {"convert=fail-leave",
       "riscv-none-embed-objcopy: error: planned failure of the convert step\n"},
  };
  ConsoleFolder tools(GetParam());
  const std::vector<fs::path> drives = Drives(tools, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plan);
    tools.folder().Write("ch32v103/main.cpp", e2e::kCh32.hello);
    tools.folder().Write("download.bin", "an image of an earlier run");
    e2e::WriteBytes(drives[0] / "download.bin", "the board's image");
    fs::remove(tools.folder().scratch() / "recorder.log");
    const Outcome run = tools.RunTool("ch32drive", c.plan);
    EXPECT_EQ(run.status, 0);
    // The report and its line end, and nothing about the hardware: the pupil's program is
    // what to mend, not the cable.
    EXPECT_EQ(e2e::WithoutCarriageReturns(run.output),
              e2e::ConsoleBytes(GetParam(), c.report + "\n"));
    EXPECT_EQ(e2e::ReadBytes(drives[0] / "download.bin"), "the board's image");
    EXPECT_FALSE(fs::exists(tools.path() / "download.bin"));
  }
}

// The board unplugged during the build: the vanished drive is named, the other drives still
// get the image, and the build's files are removed.
TEST_P(DriveRun, VanishedDriveIsNamedAndTheOthersAreTried) {
  // Wine keeps answering "removable" for a drive letter of its configuration whatever
  // becomes of the drive (removing its device definition or its link changes nothing), so
  // only Linux can take a drive away during a run.
  if (GetParam() == Platform::kWindows) GTEST_SKIP() << "Wine cannot make a drive vanish";
  ConsoleFolder tools(GetParam());
  tools.folder().Write("ch32v103/main.cpp", e2e::kCh32.hello);
  const std::vector<fs::path> drives = Drives(tools, 3);
  const Outcome run = tools.RunTool("ch32drive", "link=unplug,convert=ok:100",
                                    {"RECORDER_UNPLUG=" + drives[1].string()});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(e2e::WithoutCarriageReturns(run.output),
            u8"100字节复制成功\n" + drives[1].string() + u8" 不见了\n100字节复制成功\n");
  EXPECT_EQ(fs::file_size(drives[0] / "download.bin"), 4297u);
  EXPECT_EQ(fs::file_size(drives[2] / "download.bin"), 4297u);
  EXPECT_FALSE(fs::exists(tools.path() / "download.bin"));  // the clean-up happened
}

INSTANTIATE_TEST_SUITE_P(Platforms, DriveRun, ::testing::ValuesIn(e2e::kPlatforms),
                         [](const auto& info) { return e2e::Name(info.param); });

}  // namespace
