// ch32hex, ch32drive and ch57build as the host runs them, on Linux and for the Windows
// programs under Wine: the tool folder as current folder, the pupil's program freshly
// written in UTF-8, recorder stand-ins for the toolchain and the ISP program. One table of
// runs per tool, each run checked for what the pupil and the host see afterwards: the files
// it left (this run's image where one is due, none where none is, not even an earlier
// run's), its console text and notice, its exit status, and that nothing of it is still
// running.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fixtures.h"
#include "release_cases.h"

namespace fs = std::filesystem;

namespace {

using e2e::ConsoleFolder;
using e2e::Platform;
using e2e::Record;
using namespace e2e::release;

const std::string kCompileErrorText = kRiscvCompileErrorLine;
const std::string kNoCompilerText = std::string(kNoRiscvCompiler) + "\n";

// What the console tools' cases have beside the common ones.
template <typename Row>
struct ConsoleCase : Case<Row> {
  explicit ConsoleCase(const char* what) : Case<Row>(what) {}

  std::string console;  // the console text, exactly
  long image = 0;       // the size of the tool's image after the run; 0: none

  Row& Console(std::string text) { return this->Set(console, std::move(text)); }
  Row& Image(long size) { return this->Set(image, size); }
};

// ---- ch32hex

// The image is main.hex on the desktop. The console tools' hung step runs with ch57build.
struct Ch32HexCase : ConsoleCase<Ch32HexCase> {
  using ConsoleCase::ConsoleCase;
};

const Ch32HexCase kCh32HexCases[] = {
    Ch32HexCase("builds main.hex on the desktop")
        .Plan("convert=ok:1000")
        .Image(1000)
        .Logs({"preparation of ", "step: ", "riscv-none-embed-g++", "ended with status 0", "step: ",
               "step: ", "riscv-none-embed-objcopy", "main.hex", "message box", "exit status 1"}),
    Ch32HexCase("builds from the school's folder")
        .In(kSchoolFolder)
        .Plan("convert=ok:1000")
        .Image(1000),
    // The link step runs all the same; the compiler's text is the report.
    Ch32HexCase("compile error")
        .Plan("compile=fail")
        .Steps({"compile", "link"})
        .Console(kCompileErrorText + "\n")
        .Logs({"step: ", "ended with status 1", "planned failure of the compile step",
               "step: ", "console:", "planned failure of the compile step", "exit status 1"}),
    Ch32HexCase("no toolchain").WithoutToolchain().Console(kNoCompilerText),
    // No user program: the steps run all the same, and the compiler gets to complain.
    Ch32HexCase("no user program")
        .WithoutProgram()
        .Plan("compile=fail")
        .Steps({"compile", "link"})
        .Lines({"compile", "link"})
        .Console(kCompileErrorText + "\n"),
};

class Ch32HexRun : public ::testing::TestWithParam<Platform> {};

TEST_P(Ch32HexRun, AsTheHostRunsIt) {
  RunCases(kCh32HexCases, GetParam(), 1, [&](const Ch32HexCase& c) {
    auto tools = std::make_shared<ConsoleFolder>(GetParam(), c.folder, c.toolchain);
    if (c.program) tools->folder().Write(e2e::kCh32.user_program, e2e::kCh32.hello);
    // Outputs of an earlier run. Under Wine the desktop is the prefix's, shared by every run.
    e2e::WriteBytes(tools->Desktop() / "main.hex", kEarlier);
    for (const char* earlier : {"ch32v103/out/main.o", "user.elf"})
      tools->folder().Write(earlier, kEarlier);
    Job job;
    job.tools = tools;
    job.tool = "ch32hex";
    job.run = [tools, &c] { return tools->RunTool("ch32hex", c.plan); };
    job.check = [tools, &c](const Ran& ran) {
      ExpectConsole(*tools, ran, c.console);
      ExpectBox(*tools, u8"提示", c.image ? u8"编译成功 生成main.hex在桌面" : "");
      ExpectImage(tools->Desktop() / "main.hex", c.image);
      ExpectProgram(tools->path() / e2e::kCh32.user_program, c.program);
      std::error_code ignored;
      fs::remove(tools->Desktop() / "main.hex", ignored);
    };
    return job;
  });
}

// ---- ch32drive

// Removable drives in folders of their own for the whole table, each holding an earlier
// image before every case: under Wine the drive letters then change only when a case asks
// for another number of drives (each change restarts the wineserver).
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
  ScratchFolder root_{"lumo-e2e-drives"};
  e2e::RemovableDrives drives_;
};

// The image is the one copied to every drive, filled up to 4297 bytes. After a report
// ch32drive reads the capture once more, which adds an empty line.
struct Ch32DriveCase : ConsoleCase<Ch32DriveCase> {
  explicit Ch32DriveCase(const char* what) : ConsoleCase(what) {}

  int drives = 2;

  Ch32DriveCase& Drives(int n) { return Set(drives, n); }
};

const std::string kCopied = u8"3000字节复制成功\n";

// The cases without a drive come last, so that Wine is left without removable drives.
const Ch32DriveCase kCh32DriveCases[] = {
    Ch32DriveCase("copies to both drives")
        .Plan("convert=ok:3000")
        .Console(kCopied + kCopied)
        .Image(3000)
        .Logs({"step: ", "step: ", "step: ", ": removable", "console:", ": removable",
               "console:", "exit status 0"}),
    Ch32DriveCase("copies from the school's folder")
        .In(kSchoolFolder)
        .Plan("convert=ok:3000")
        .Console(kCopied + kCopied)
        .Image(3000),
    // After a failed build the report alone: nothing about the hardware.
    Ch32DriveCase("compile error").Plan("compile=fail").Console(kCompileErrorText + "\n"),
    Ch32DriveCase("no toolchain").WithoutToolchain().Console(kNoCompilerText),
    Ch32DriveCase("no user program")
        .WithoutProgram()
        .Plan("compile=fail")
        .Console(kCompileErrorText + "\n"),
    Ch32DriveCase("no removable drive")
        .Plan("convert=ok:3000")
        .Drives(0)
        .Console(u8"没有找到硬件\n")
        .Logs({"console:", u8"没有找到硬件", "exit status 0"}),
};

class Ch32DriveRun : public ::testing::TestWithParam<Platform> {};

TEST_P(Ch32DriveRun, AsTheHostRunsIt) {
  Drives drives(GetParam());
  RunCases(kCh32DriveCases, GetParam(), 0, [&](const Ch32DriveCase& c) {
    auto tools = std::make_shared<ConsoleFolder>(GetParam(), c.folder, c.toolchain);
    if (c.program) tools->folder().Write(e2e::kCh32.user_program, e2e::kCh32.hello);
    const std::vector<fs::path> folders = drives.Use(*tools, c.drives);
    Job job;
    job.tools = tools;
    job.tool = "ch32drive";
    job.run = [tools, &c] { return tools->RunTool("ch32drive", c.plan); };
    job.check = [tools, folders, &c](const Ran& ran) {
      ExpectConsole(*tools, ran, c.console);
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
      if (c.image) {
        for (const char* gone : {"ch32v103/out/main.o", "user.elf"})
          EXPECT_FALSE(fs::exists(tools->path() / gone)) << gone;
      }
      ExpectProgram(tools->path() / e2e::kCh32.user_program, c.program);
    };
    return job;
  });
}

// ---- ch57build

// The image is ch57x\download.bin.
struct Ch57Case : ConsoleCase<Ch57Case> {
  explicit Ch57Case(const char* what) : ConsoleCase(what) {}

  bool ble = false;  // the program calls CH57X_BLEInit and is linked with the BLE library

  Ch57Case& Ble() { return Set(ble, true); }
};

const std::string kBuilt = u8"编译成功，生成downoad.bin在LumoBlock的ch57x中.请按开发板上下载键\n";

const Ch57Case kCh57Cases[] = {
    Ch57Case("builds and starts the ISP program")
        .Plan("convert=ok:1000")
        .Steps({"compile", "link", "convert", "isp"})
        .Lines({"compile", "link", "convert"})
        .Console(kBuilt)
        .Image(1000)
        .Logs({"step: ", "step: ", "step: ", "console:", "ISP program ", "ch573_isp.exe started",
               "exit status 1"}),
    Ch57Case("BLE program")
        .Ble()
        .Plan("convert=ok:1000")
        .Steps({"compile", "link", "convert", "isp"})
        .Lines({"compile", "link+CH57X_BLEInit", "convert"})
        .Console(kBuilt)
        .Image(1000),
    Ch57Case("builds from the school's folder")
        .In(kSchoolFolder)
        .Plan("convert=ok:1000")
        .Console(kBuilt)
        .Image(1000),
    Ch57Case("compile error").Plan("compile=fail").Console(kCompileErrorText + "\n"),
    Ch57Case("no toolchain").WithoutToolchain().Console(kNoCompilerText),
    Ch57Case("no user program")
        .WithoutProgram()
        .Plan("compile=fail")
        .Console(kCompileErrorText + "\n"),
    Ch57Case("hung converter")
        .Plan("convert=hang")
        .Console(u8"程序 riscv-none-embed-objcopy 运行超过 10 秒，已被停止。\n")
        .Logs({"ran past its limit after", "console:", "exit status 1"})
        .Hung(),
};

class Ch57BuildRun : public ::testing::TestWithParam<Platform> {};

TEST_P(Ch57BuildRun, AsTheHostRunsIt) {
  RunCases(kCh57Cases, GetParam(), 1, [&](const Ch57Case& c) {
    auto tools = std::make_shared<ConsoleFolder>(GetParam(), c.folder, c.toolchain);
    if (c.program)
      tools->folder().Write(e2e::kCh57.user_program,
                            std::string(e2e::kCh57.hello) + (c.ble ? e2e::kCh57BleCall : ""));
    tools->folder().Write("ch57x/download.bin", kEarlier);
    tools->folder().Write("firmware.map", kEarlier);
    Job job;
    job.tools = tools;
    job.tool = "ch57build";
    job.run = [tools, &c] { return tools->RunTool("ch57build", c.plan); };
    job.check = [tools, &c](const Ran& ran) {
      ExpectConsole(*tools, ran, c.console);
      EXPECT_EQ(tools->Boxes(), "");
      ExpectImage(tools->path() / "ch57x/download.bin", c.image);
      ExpectProgram(tools->path() / e2e::kCh57.user_program, c.program);
      // The ISP program, started without being waited for, found this run's image (its
      // stand-in ends at once; the real one waits for the board's download key).
      const auto isp_found = [](const std::vector<Record>& records) {
        std::vector<std::string> sizes;
        for (const Record& r : records)
          if (r.step == "isp") sizes.push_back(r.extra);
        return sizes;
      };
      const std::vector<Record> records = RecordsOnceThey(
          *tools, [&](const std::vector<Record>& r) { return !isp_found(r).empty() || !c.image; });
      EXPECT_EQ(isp_found(records), c.image ? std::vector<std::string>{std::to_string(c.image)}
                                            : std::vector<std::string>{});
      if (c.image) {
        // The ISP program runs from the tool folder; the build's other outputs are gone.
        for (const Record& r : records) {
          if (r.step == "isp") {
            EXPECT_EQ(r.folder + tools->ToolView().back(), tools->ToolView());
          }
        }
        const auto link = std::find_if(records.begin(), records.end(),
                                       [](const Record& r) { return r.step == "link"; });
        ASSERT_NE(link, records.end());
        EXPECT_EQ(link->command.find("-lCH57xBLE") != std::string::npos, c.ble) << link->command;
        for (const char* gone : {"ch57x/main.o", "firmware.map", "ch57x/user.elf"})
          EXPECT_FALSE(fs::exists(tools->path() / gone)) << gone;
      }
    };
    return job;
  });
}

INSTANTIATE_TEST_SUITE_P(Release, Ch32HexRun, ::testing::ValuesIn(e2e::kPlatforms), kPlatformName);
INSTANTIATE_TEST_SUITE_P(Release, Ch32DriveRun, ::testing::ValuesIn(e2e::kPlatforms),
                         kPlatformName);
INSTANTIATE_TEST_SUITE_P(Release, Ch57BuildRun, ::testing::ValuesIn(e2e::kPlatforms),
                         kPlatformName);

}  // namespace
