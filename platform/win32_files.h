// What a file opened as it stands (FILE_FLAG_OPEN_REPARSE_POINT, a link not followed) is, for
// the *_win32.cc files that must not reach a file through a link (the run log).
#ifndef LUMO_PLATFORM_WIN32_FILES_H_
#define LUMO_PLATFORM_WIN32_FILES_H_

#include <windows.h>

enum class Opened {
  kFile,          // a regular file
  kReparsedFile,  // a file behind another kind of reparse point (a synced folder's file):
                  // a file still, to be opened again with the point followed
  kLink,          // a symbolic link or a mount point
  kOther,         // a folder, a device, a pipe
};

inline Opened OpenedAs(DWORD attributes, DWORD reparse_tag, DWORD file_type) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
      (reparse_tag == IO_REPARSE_TAG_SYMLINK || reparse_tag == IO_REPARSE_TAG_MOUNT_POINT))
    return Opened::kLink;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || file_type != FILE_TYPE_DISK)
    return Opened::kOther;
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? Opened::kReparsedFile : Opened::kFile;
}

#endif  // LUMO_PLATFORM_WIN32_FILES_H_
