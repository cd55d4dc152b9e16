// Files that cannot be written, end to end with the Linux programs: a user program that
// cannot be written back, an image on a full disk, a removable drive that refuses the copy.
// Each is reported and none passes for success. Full and read-only file systems are small
// tmpfs mounts, which need the right to mount; where that is missing the cases are skipped
// and say so.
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
using e2e::StcFolder;
using e2e::VoiceFolder;

// A mount over a folder for as long as the object lives.
class Mount {
 public:
  // A tmpfs of the size in bytes at the folder.
  Mount(const fs::path& folder, long bytes) : target_(folder) {
    fs::create_directories(folder);
    mounted_ =
        Sh("mount -t tmpfs -o size=" + std::to_string(bytes) + " tmpfs '" + folder.string() + "'");
  }
  // The file made read-only where it lies: a read-only bind mount of itself.
  explicit Mount(const fs::path& file) : target_(file) {
    const std::string f = "'" + file.string() + "'";
    mounted_ = Sh("mount --bind " + f + " " + f);
    if (mounted_ && !Sh("mount -o remount,bind,ro " + f)) {
      Sh("umount " + f);
      mounted_ = false;
    }
  }
  ~Mount() {
    if (mounted_) Sh("umount '" + target_.string() + "'");
  }
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;
  bool mounted() const { return mounted_; }

 private:
  static bool Sh(const std::string& command) {
    return e2e::Run({"sh", "-c", command + " 2>/dev/null"}, fs::temp_directory_path()).status == 0;
  }
  fs::path target_;
  bool mounted_ = false;
};

#define REQUIRE_MOUNT(m)                                       \
  if (!(m).mounted())                                          \
  GTEST_SKIP() << "this machine does not let the tests mount " \
                  "file systems, so a full or read-only one cannot be made"

// The prepared program cannot be written back: building the file as it stands would show the
// wrong text on the board, so no step runs and the pupil is told.
TEST(UnwritableUserProgram, NothingIsBuiltAndThePupilIsTold) {
  {
    ConsoleFolder tools(Platform::kLinux);
    tools.folder().Write("ch32v103/main.cpp", e2e::kCh32.hello);
    Mount read_only(tools.path() / "ch32v103/main.cpp");
    REQUIRE_MOUNT(read_only);
    const Outcome run = tools.RunTool("ch32hex");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(e2e::Steps(tools.Records()), std::vector<std::string>{});
    EXPECT_NE(run.output.find(u8"无法写回用户程序 ch32v103\\main.cpp"), std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(tools.Desktop() / "main.hex"));
    EXPECT_EQ(tools.Boxes(), "");  // no success notice
  }
  {
    StcFolder tools(Platform::kLinux);
    tools.folder().Write("lumo/main.c", e2e::kStcPlain);
    Mount read_only(tools.path() / "lumo/main.c");
    REQUIRE_MOUNT(read_only);
    tools.Run("");
    EXPECT_EQ(e2e::Steps(tools.Records()), std::vector<std::string>{});
    EXPECT_EQ(
        tools.Boxes(),
        std::string("stcprog\t") +
            u8"无法写回用户程序 lumo\\main.c（文件只读、被其它程序占用或磁盘已满），没有编译。\n");
  }
  {
    VoiceFolder tools(Platform::kLinux);
    tools.folder().Write("asr-mcu/main.c", e2e::kVoicePlain);
    Mount read_only(tools.path() / "asr-mcu/main.c");
    REQUIRE_MOUNT(read_only);
    tools.Run("");
    EXPECT_EQ(e2e::Steps(tools.Records()), std::vector<std::string>{});
    EXPECT_NE(tools.Boxes().find(u8"无法写回用户程序 asr-mcu\\main.c"), std::string::npos)
        << tools.Boxes();
  }
}

// A disk too full for the prepared program: the pupil's program stays whole as the host wrote
// it (the prepared text goes to a new file first, which the disk cannot take), nothing is built,
// and no new file is left beside it.
TEST(FullDisk, AProgramThatCannotBeWrittenBackStaysWhole) {
  StcFolder tools(Platform::kLinux);
  const fs::path lumo = tools.path() / "lumo";
  const fs::path kept = tools.folder().scratch() / "lumo-kept";
  fs::copy(lumo, kept, fs::copy_options::recursive);
  fs::remove_all(lumo);
  uintmax_t used = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kept))
    if (entry.is_regular_file()) used += (entry.file_size() + 4095) / 4096 * 4096;
  // A program whose 32-pixel text makes an array of about 40 KB.
  std::string text;
  for (int i = 0; i < 60; ++i) text += u8"校";
  const std::string program = u8"#include <STC8HX.h>\nvoid setup() {\n  show_font32(\"" + text +
                              "\");\n}\nvoid loop() {}\n";
  Mount full(lumo, static_cast<long>(used + 3 * 4096));
  REQUIRE_MOUNT(full);
  fs::copy(kept, lumo, fs::copy_options::recursive);
  tools.folder().Write("lumo/main.c", program);
  tools.Run("");
  EXPECT_EQ(e2e::Steps(tools.Records()), std::vector<std::string>{});
  EXPECT_EQ(
      tools.Boxes(),
      std::string("stcprog\t") +
          u8"无法写回用户程序 lumo\\main.c（文件只读、被其它程序占用或磁盘已满），没有编译。\n");
  EXPECT_EQ(tools.folder().Read("lumo/main.c"), program);
  EXPECT_FALSE(fs::exists(lumo / "main.c.lumo-new"));
}

// makebin on a full disk ends well but leaves a short image: it is the convert step's failure,
// and no download erases the board (the simulator is there to answer, and sees nothing).
TEST(FullDisk, AShortImageIsNotDownloaded) {
  StcFolder tools(Platform::kLinux);
  tools.folder().Write("lumo/main.c", e2e::kStcPlain);
  e2e::SimulatedBoard board(tools, {"--timeout-s", "3"});
  ASSERT_TRUE(board.ready()) << board.Output();
  const Outcome run = tools.Run("convert=short:0");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(tools.Boxes().find(u8"不完整（只有 0 字节），磁盘可能已满。"), std::string::npos)
      << tools.Boxes();
  EXPECT_EQ(run.output.find(u8"等待CPU重新上电"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(tools.path() / "lumo/main.bin"));
}

// On Windows a program that the host or an editor keeps open without sharing writes is the
// usual case: under Wine the file is held the same way by a helper program.
class UserProgramHeldOpen : public ::testing::TestWithParam<Platform> {};

TEST_P(UserProgramHeldOpen, NothingIsBuiltAndThePupilIsTold) {
  const struct {
    const char* tool;
    const e2e::Family& family;
    const char* relative;
  } cases[] = {
      {"ch32hex", e2e::kCh32, "ch32v103\\main.cpp"},
      {"stcprog", e2e::kStc8, "lumo\\main.c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    StcFolder tools(GetParam());
    tools.folder().Write(c.family.user_program, c.family.hello);
    const Outcome run = tools.RunScript(
        "wine \"$CHECK\" hold \"$HELD\" 8000 > held.out & holder=$!; "
        "for i in $(seq 100); do grep -q holding held.out 2>/dev/null && break; sleep 0.05; done; "
        "wine \"$TOOL\" COM3; echo \"status $?\"; kill $holder; wait",
        "",
        {"CHECK=" + e2e::WindowCheck(),
         "HELD=" + e2e::PlatformPath(GetParam(), tools.path() / c.family.user_program),
         "TOOL=" + (tools.path() / (std::string(c.tool) + ".exe")).string()});
    EXPECT_EQ(e2e::Steps(tools.Records()), std::vector<std::string>{}) << run.output;
    const std::string text = std::string(u8"无法写回用户程序 ") + c.relative;
    if (std::string(c.tool) == "stcprog") {
      EXPECT_NE(tools.Boxes().find(text), std::string::npos) << tools.Boxes() << run.output;
    } else {
      EXPECT_NE(e2e::WithoutCarriageReturns(run.output).find(e2e::ConsoleBytes(GetParam(), text)),
                std::string::npos)
          << run.output;
      EXPECT_EQ(tools.Boxes(), "");
    }
  }
}

// The converter cannot write the image: its complaint is the report, and no notice of
// success follows.
TEST(FullDisk, AnImageThatCannotBeWrittenIsAFailedStep) {
  ConsoleFolder tools(Platform::kLinux);
  tools.folder().Write("ch32v103/main.cpp", e2e::kCh32.hello);
  Mount full(tools.Desktop(), 16 * 1024);
  REQUIRE_MOUNT(full);
  const Outcome run = tools.RunTool("ch32hex", "convert=ok:100000");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("riscv-none-embed-objcopy: error: cannot write"), std::string::npos)
      << run.output;
  EXPECT_EQ(tools.Boxes(), "");  // no success notice
}

// A removable drive too small for the image: the pupil reads which drive refused it, and the
// line has nothing of the success line in it.
TEST(FullDisk, ARefusedDriveCopyIsReported) {
  ConsoleFolder tools(Platform::kLinux);
  tools.folder().Write("ch32v103/main.cpp", e2e::kCh32.hello);
  const fs::path drive = tools.folder().scratch() / "drive";
  Mount small(drive, 4096);  // the image is filled up to 4297 bytes
  REQUIRE_MOUNT(small);
  e2e::RemovableDrives(Platform::kLinux).Use(tools, {drive});
  const Outcome run = tools.RunTool("ch32drive", "convert=ok:3000");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(
      run.output.find(u8"无法把 download.bin 写入 " + drive.string() + u8"（磁盘已满或写保护）"),
      std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find(u8"复制成功"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(u8"没有找到硬件"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Windows, UserProgramHeldOpen, ::testing::Values(Platform::kWindows),
                         [](const auto& info) { return e2e::Name(info.param); });

}  // namespace
