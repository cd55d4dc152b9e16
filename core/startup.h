// Whether a tool can work from its tool folder at all, told before anything runs: a folder
// too long for the longest path the tool uses, or with characters in its name that the
// programs the tool hands on to cannot take.
#ifndef LUMO_CORE_STARTUP_H_
#define LUMO_CORE_STARTUP_H_

#include <cstddef>
#include <memory>
#include <string>

#include "base/ending.h"
#include "platform/host.h"

// The longest path each tool uses, relative to its tool folder (the folder's own separator
// not counted):
// stcprog: SDCC's own files beside its compiler (measured: it fails from a 236-character folder).
inline constexpr size_t kStcprogLongestPath = 24;
// voiceprog: the SDK's ELF file, asr-mcu\ASR_MCU_SDK\projects\sample_gpio\project_file\eclipse
// \pr_output\sample_asr.elf.
inline constexpr size_t kVoiceprogLongestPath = 86;
// The console tools: the converter, "\lumo-asr\RISCV-GCC\bin\riscv-none-embed-objcopy.exe".
inline constexpr size_t kConsoleLongestPath = 52;

// The name of the lock file in the tool folder that one run of any of the tools holds at a
// time (the console tools share ch32v103\ and its outputs, so one lock for all).
inline constexpr char kRunLockFile[] = "lumoblock.lock";

// Takes the tool folder's lock for the run (kept in *lock for as long as the run goes on):
// kOk when this run holds it, or when the lock file cannot be made (a read-only tool folder, a
// share without locks: the run goes on without it, as it always has); kAnotherRun (path: the
// lock file) when another run holds it.
ending::Ending TakeRunLock(const std::string& tool_folder, std::unique_ptr<host::FileLock>* lock);

// kOk, or kToolFolderTooLong (status: the folder's length, limit_ms: the longest it may be,
// both as the system counts them) or kFolderNameUnusable (path: the characters found, in the
// order of forbidden; the pupil's text names each).
ending::Ending CheckToolFolder(const std::string& tool_folder, size_t longest_path,
                               const std::string& forbidden);

#endif  // LUMO_CORE_STARTUP_H_
