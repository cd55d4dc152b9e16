// The drive walk's probe of a removable drive's medium, through fakes of the drive calls: Wine
// has no card reader, let alone an empty slot. And the folders named in the system's code
// page: by their short form where their name does not fit, with the real call under Wine
// (which makes short names for every name) and a fake one for a volume that has them off.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/drives_win32.h"
#include "platform/host.h"

namespace {

UINT g_type = DRIVE_REMOVABLE;
bool g_medium = true;
bool g_boxes_suppressed = false;  // whether Windows' own "no disk" box was turned off

UINT WINAPI FakeType(LPCSTR) { return g_type; }
BOOL WINAPI FakeVolume(LPCSTR, LPSTR, DWORD, LPDWORD, LPDWORD, LPDWORD, LPSTR, DWORD) {
  g_boxes_suppressed = (GetErrorMode() & SEM_FAILCRITICALERRORS) != 0;
  return g_medium;
}

TEST(DriveWalk, ARemovableDriveWithoutItsMediumIsNoBoard) {
  const UINT mode = SetErrorMode(0);  // as a program starts
  const drives_win32::DriveCalls saved = drives_win32::Calls();
  drives_win32::Calls() = {FakeType, FakeVolume, GetShortPathNameW};
  const struct {
    const char* label;
    UINT type;
    bool medium;
    host::DriveKind kind;
  } cases[] = {
      {"a board", DRIVE_REMOVABLE, true, host::DriveKind::kRemovable},
      {"an empty card reader", DRIVE_REMOVABLE, false, host::DriveKind::kRemovableWithoutMedium},
      {"a fixed disk", DRIVE_FIXED, true, host::DriveKind::kOther},
      {"gone", DRIVE_NO_ROOT_DIR, false, host::DriveKind::kNoRootDir},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    g_type = c.type;
    g_medium = c.medium;
    g_boxes_suppressed = false;
    EXPECT_EQ(host::KindOfDrive("E:\\"), c.kind);
    if (c.type == DRIVE_REMOVABLE) {
      EXPECT_TRUE(g_boxes_suppressed);
    }
  }
  EXPECT_EQ(GetErrorMode() & SEM_FAILCRITICALERRORS, 0u) << "the error mode was not restored";
  drives_win32::Calls() = saved;
  SetErrorMode(mode);
}

DWORD WINAPI NoShortNames(LPCWSTR, LPWSTR, DWORD) {
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

// A folder whose name the code page lacks is given by its short form, which the ANSI calls
// find; a name that fits stays as it is; without short names the name cannot be given.
TEST(FolderInCodePage, ANameOutsideTheCodePageGoesByItsShortForm) {
  const UINT acp = GetACP();
  if (acp != 936 && acp != 1252) GTEST_SKIP() << "code page " << acp << " holds both names";
  // A name the code page holds and one it lacks: Korean on a Chinese system, Chinese on an
  // English one.
  const std::wstring fits = acp == 936 ? L"\x5C0F\x660E" : L"Caf\x00E9";
  const std::wstring lacks = acp == 936 ? L"\xAE40\xBBFC\xC218" : L"\x5C0F\x660E";
  wchar_t temp[MAX_PATH + 1] = {};
  ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
  const std::wstring base =
      std::wstring(temp) + L"lumo-codepage-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
  ASSERT_TRUE(CreateDirectoryW(base.c_str(), nullptr));
  for (const std::wstring& name : {fits, lacks}) {
    const std::wstring folder = base + name + L"\\";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    std::string ansi;
    EXPECT_TRUE(drives_win32::InCodePage(folder, &ansi));
    EXPECT_EQ(ansi.find('?'), std::string::npos) << ansi;
    EXPECT_NE(GetFileAttributesA(ansi.c_str()), INVALID_FILE_ATTRIBUTES) << ansi;
    if (name == fits) {
      EXPECT_NE(ansi.find("\\lumo-codepage-"), std::string::npos) << ansi;
    }

    const drives_win32::DriveCalls saved = drives_win32::Calls();
    drives_win32::Calls().short_path = NoShortNames;
    EXPECT_EQ(drives_win32::InCodePage(folder, &ansi), name == fits);
    if (name == lacks) {
      EXPECT_NE(ansi.find('?'), std::string::npos) << ansi;
    }
    drives_win32::Calls() = saved;
    RemoveDirectoryW(folder.c_str());
  }
  RemoveDirectoryW(base.c_str());
}

}  // namespace
