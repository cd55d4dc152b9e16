// Whether a tool can work from its tool folder at all, told before anything runs: a folder
// too long for the longest path the tool uses, or with characters in its name that the
// programs the tool hands on to cannot take.
#ifndef LUMO_CORE_STARTUP_H_
#define LUMO_CORE_STARTUP_H_

#include <cstddef>
#include <string>

#include "core/ending.h"

// The longest path each tool uses, relative to its tool folder (the folder's own separator
// not counted):
// stcprog: SDCC's own files beside its compiler (measured: it fails from a 236-character folder).
inline constexpr size_t kStcprogLongestPath = 24;
// voiceprog: the SDK's ELF file, asr-mcu\ASR_MCU_SDK\projects\sample_gpio\project_file\eclipse
// \pr_output\sample_asr.elf.
inline constexpr size_t kVoiceprogLongestPath = 86;
// The console tools: the converter, "\lumo-asr\RISCV-GCC\bin\riscv-none-embed-objcopy.exe".
inline constexpr size_t kConsoleLongestPath = 52;

// kOk, or kToolFolderTooLong (status: the folder's length, limit_ms: the longest it may be,
// both as the system counts them) or kFolderNameUnusable (path: the characters found, in the
// order of forbidden, joined by " 或 ").
ending::Ending CheckToolFolder(const std::string& tool_folder, size_t longest_path,
                               const std::string& forbidden);

#endif  // LUMO_CORE_STARTUP_H_
