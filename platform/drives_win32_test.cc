// The drive walk's probe of a removable drive's medium, through fakes of the two drive calls:
// Wine has no card reader, let alone an empty slot.
#include <windows.h>

#include <gtest/gtest.h>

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
  drives_win32::Calls() = {FakeType, FakeVolume};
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

}  // namespace
