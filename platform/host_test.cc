#include "platform/host.h"
#include "platform/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "tests/support/test_util.h"

namespace {

// The same expectations hold on both platforms: Windows converts with its own code-page
// calls, Linux with iconv and our decoder; both must agree byte for byte.
struct ConversionCase {
  const char* what;
  std::string utf8;
  std::string gbk;
};

const ConversionCase kConversionCases[] = {
    {"hanzi and punctuation", u8"你好，〇丂郺", "\xC4\xE3\xBA\xC3\xA3\xAC\xA9\x96\x81\x40\xE0\x61"},
    {"ascii and euro", u8"a\tZ\r\n€", "a\tZ\r\n\x80"},
    {"pinyin letters GBK holds", u8"éǎü", "\xA8\xA6\xA8\xA3\xA8\xB9"},
    {"no best fit", u8"À¹\u3192", "???"},
    {"outside the BMP, one character one ?", u8"a😀b𠀀", "a?b?"},
    {"private use", u8"\uE000\uF8F5x", "??x"},
    {"byte order mark", u8"\uFEFFint", "?int"},
    {"lone continuation and bad leads", "\x80\xBF\xC0\xC1\xF5\xFF", "??????"},
    {"overlong forms", "\xC0\x80\xE0\x80\x80\xF0\x80\x80\x80", "???????"},
    {"encoded surrogates", "\xED\xA0\x80\xED\xB0\x80", "????"},
    {"above U+10FFFF", "\xF4\x90\x80\x80", "???"},
    {"cut short before ascii", "\xE4\xBDx\xF0\x9F\x98y", "?x?y"},
    {"cut short at the end", "a\xE4\xBD", "a?"},
    {"bad lead at the end keeps the last byte", "\xE4\x41", "?A"},
    {"five-byte form", "\xF8\x88\x80\x80\x80", "?????"},
    {"empty", "", ""},
};

TEST(Utf8ToGbk, AgreesOnEveryPlatform) {
  for (const ConversionCase& c : kConversionCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(host::Utf8ToGbk(c.utf8), c.gbk);
  }
}

TEST(HostFiles, BackslashPathsReachTheirFolders) {
  ScratchFolder folder;
  std::filesystem::create_directory("sub");
  EXPECT_TRUE(host::WriteFileBytes("sub\\f.bin", std::string("a\0\r\nb", 5)));
  EXPECT_EQ(ReadFile("sub/f.bin"), std::string("a\0\r\nb", 5));
  std::string back;
  EXPECT_TRUE(host::ReadFileBytes("sub\\f.bin", &back));
  EXPECT_EQ(back, std::string("a\0\r\nb", 5));
  EXPECT_FALSE(host::ReadFileBytes("sub\\missing.bin", &back));
  EXPECT_FALSE(host::WriteFileBytes("missing\\f.bin", "x"));
}

// A file written again, longer or shorter than before (the run log when it is cut): nothing
// of an earlier, longer content may stay behind.
TEST(HostFiles, WriteReplacesLongerAndShorterContents) {
  ScratchFolder folder;
  for (const std::string& bytes : {std::string(70000, 'a'), std::string("short"), std::string(),
                                   std::string(3, 'z') + std::string(100000, 'y')}) {
    EXPECT_TRUE(host::WriteFileBytes("f.bin", bytes));
    EXPECT_EQ(ReadFile("f.bin"), bytes);
  }
}

}  // namespace

// The prepared program takes the file's place whole: a longer or shorter text, a file that
// was not there, and no new file left beside it.
TEST(HostFiles, ReplaceFileBytesPutsTheWholeTextInPlace) {
  ScratchFolder scratch;
  WriteFile("main.c", "the host's program, longer than what replaces it");
  size_t written = 0;
  EXPECT_TRUE(host::ReplaceFileBytes("main.c", "short", &written));
  EXPECT_EQ(written, 5u);
  EXPECT_EQ(ReadFile("main.c"), "short");
  EXPECT_TRUE(host::ReplaceFileBytes("main.c", std::string(100000, 'x'), &written));
  EXPECT_EQ(written, 100000u);
  EXPECT_EQ(ReadFile("main.c"), std::string(100000, 'x'));
  EXPECT_TRUE(host::ReplaceFileBytes("new.c", "", &written));
  EXPECT_EQ(ReadFile("new.c"), "");
  EXPECT_FALSE(std::filesystem::exists("main.c.lumo-new"));
  EXPECT_FALSE(host::ReplaceFileBytes("no-such-folder\\main.c", "x", &written));
}

// The program's file is read whole when it is a regular file within the bound; a larger one
// is refused before it is read; a missing one cannot be opened.
TEST(HostFiles, ReadRegularFileReadsBoundedRegularFiles) {
  ScratchFolder scratch;
  const std::string bytes = std::string("with a zero\0byte", 17);
  WriteFile("main.c", bytes);
  std::string read;
  EXPECT_EQ(host::ReadRegularFile("main.c", 17, &read), host::FileRead::kRead);
  EXPECT_EQ(read, bytes);
  EXPECT_EQ(host::ReadRegularFile("main.c", 16, &read), host::FileRead::kTooLarge);
  EXPECT_EQ(read, "");
  EXPECT_EQ(host::ReadRegularFile("missing.c", 100, &read), host::FileRead::kCannotOpen);
}

// One holder at a time: a second lock on the file is refused at once, and free again once
// the first goes; a lock file that cannot be made is no lock, and no refusal.
TEST(HostFiles, FileLockHasOneHolder) {
  ScratchFolder scratch;
  {
    host::FileLock first("run.lock");
    EXPECT_EQ(first.state(), host::FileLock::State::kHeld);
    host::FileLock second("run.lock");
    EXPECT_EQ(second.state(), host::FileLock::State::kTaken);
  }
  host::FileLock again("run.lock");
  EXPECT_EQ(again.state(), host::FileLock::State::kHeld);
  host::FileLock nowhere("no-such-folder\\run.lock");
  EXPECT_EQ(nowhere.state(), host::FileLock::State::kUnavailable);
}

TEST(HostText, GbkReadsBackAsUtf8) {
  const std::string gbk = "\xC4\xE3\xBA\xC3, ok";  // 你好
  EXPECT_EQ(host::GbkToUtf8(gbk), u8"\u4F60\u597D, ok");
  EXPECT_EQ(host::GbkToUtf8(host::Utf8ToGbk(u8"编译成功 生成main.hex在桌面")),
            u8"编译成功 生成main.hex在桌面");
}

// The switch for unattended runs: each box is one line of title, tab and text in UTF-8, and
// nothing is shown.
TEST(HostMessageBox, LogTakesTheBoxInsteadOfShowingIt) {
  ScratchFolder scratch;
  const std::string log = (scratch.path() / "boxes.log").string();
  SetEnvironment("LUMO_MSGBOX_LOG", log.c_str());
  host::ShowMessageBox("\xCC\xE1\xCA\xBE", "first\nsecond");  // 提示
  host::ShowMessageBox("t", "\xC4\xE3");
  SetEnvironment("LUMO_MSGBOX_LOG", "");
  EXPECT_EQ(ReadFile(log), u8"提示\tfirst\\nsecond\nt\t你\n");
}

TEST(HostFiles, ExistsRemoveAndCopyReplacing) {
  ScratchFolder scratch;
  WriteFile("a.bin", std::string("one\0two", 7));
  WriteFile("b.bin", "old and longer");
  EXPECT_TRUE(host::FileExists("a.bin"));
  EXPECT_FALSE(host::FileExists("missing.bin"));
  ASSERT_TRUE(host::CopyFileReplacing("a.bin", "b.bin"));
  EXPECT_EQ(ReadFile("b.bin"), std::string("one\0two", 7));
  EXPECT_FALSE(host::CopyFileReplacing("missing.bin", "c.bin"));
  EXPECT_FALSE(host::CopyFileReplacing("a.bin", "no-such-folder\\c.bin"));
  host::RemoveFile("b.bin");
  host::RemoveFile("b.bin");  // a missing file is no error
  EXPECT_FALSE(host::FileExists("b.bin"));
}

TEST(HostFolders, ToolFolderIsTheProgramsFolder) {
  const std::string folder = host::ToolFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(folder.back() == '\\' || folder.back() == '/') << folder;
  EXPECT_TRUE(host::FileExists(folder + "platform_tests") ||
              host::FileExists(folder + "platform_tests.exe"))
      << folder;
}

// The environment and the current folder are what started programs inherit; a shell start
// waits for its program.
TEST(HostChildren, InheritEnvironmentAndFolderAndAreWaitedFor) {
  ScratchFolder scratch;
  bool present = true;
  EXPECT_EQ(host::GetEnvironment("LUMO_NEVER_SET_ANYWHERE", &present), "");
  EXPECT_FALSE(present);
  ASSERT_TRUE(host::SetEnvironment("LUMO_CHILD_SEES", "a;b c"));
  EXPECT_EQ(host::GetEnvironment("LUMO_CHILD_SEES", &present), "a;b c");
  EXPECT_TRUE(present);
  const char separator = host::SearchPathSeparator();
  EXPECT_TRUE(separator == ';' || separator == ':');
  EXPECT_FALSE(host::GetEnvironment(host::SearchPathVariable()).empty());

  std::string child = std::string(STEP_CHILD_DRIVE) + STEP_CHILD_PATH + ".exe";
  for (char& c : child)
    if (c == '/') c = '\\';
  struct : process::OutputSink {
    void Append(const char* bytes, size_t count) override { text.append(bytes, count); }
    std::string text;
  } output;
  process::RunChild("\"" + child + "\" env LUMO_CHILD_SEES", 10000, &output);
  EXPECT_EQ(output.text, "a;b c");

  std::filesystem::create_directory("inner");
  ASSERT_TRUE(host::SetCurrentFolder("inner"));
  const auto start = std::chrono::steady_clock::now();
  const ending::Ending ran =
      process::ShellRunAndWait(child, nullptr, "sleep 300 touch made.txt exit 4");
  EXPECT_EQ(ran.what, ending::What::kOk);  // its status is told, not judged
  EXPECT_EQ(ran.status, 4);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_TRUE(std::filesystem::exists(scratch.path() / "inner" / "made.txt"));
  const ending::Ending missing = process::ShellRunAndWait(child + "-missing.exe", nullptr, "");
  EXPECT_EQ(missing.what, ending::What::kHandOffNotStarted);
  EXPECT_EQ(missing.program, child + "-missing.exe");
  ASSERT_TRUE(host::SetCurrentFolder(scratch.path().string()));
}
