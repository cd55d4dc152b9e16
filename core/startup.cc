/*
 * Two start-up checks that report through an Ending, a default one meaning go on; the folder check
 * stops at the first problem found.
 */
#include "core/startup.h"

#include "platform/host.h"

ending::Ending TakeRunLock(const std::string& tool_folder, std::unique_ptr<host::FileLock>* lock) {
  // No separator is added here, so tool_folder must already end with one.
  const std::string path = tool_folder + kRunLockFile;
  *lock = std::make_unique<host::FileLock>(path);
  if ((*lock)->state() != host::FileLock::State::kTaken) return ending::Ending();
  return ending::WithPath(ending::What::kAnotherRun, host::NativePath(path));
}

ending::Ending CheckToolFolder(const std::string& tool_folder, size_t longest_path,
                               const std::string& forbidden) {
  using ending::What;
  if (!host::FitsCodePage(host::Folder::kTool))
    return ending::WithPath(What::kFolderNotInCodePage, host::NativePath(tool_folder));
  std::string found;
  // Walking forbidden, not the folder, names a repeated character once.
  for (char c : forbidden) {
    if (tool_folder.find(c) != std::string::npos) found += c;
  }
  if (!found.empty()) return ending::WithPath(What::kFolderNameUnusable, found);
  const size_t length = host::PathLength(tool_folder);
  // The sizes are unsigned, so a plain subtraction could wrap to a huge limit; with 259 and 86
  // this gives 173, with 50 and 86 it gives 0.
  const size_t longest =
      host::LongestPath() > longest_path ? host::LongestPath() - longest_path : 0;
  if (length <= longest) return ending::Ending();
  ending::Ending too_long =
      ending::WithPath(What::kToolFolderTooLong, host::NativePath(tool_folder));
  too_long.status = static_cast<int>(length);
  too_long.limit_ms = static_cast<unsigned long>(longest);
  return too_long;
}
