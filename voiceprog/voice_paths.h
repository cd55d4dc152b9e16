// voiceprog's files and folders under the tool folder, and the extension of the program
// search path by its toolchain folder.
#ifndef LUMO_VOICEPROG_VOICE_PATHS_H_
#define LUMO_VOICEPROG_VOICE_PATHS_H_

#include <string>

struct VoicePaths {
  std::string user_program;  // asr-mcu\main.c
  std::string object;        // the compile step's output
  std::string elf;           // the link step's output
  std::string image;         // asr-mcu\user_code\user.bin
  std::string build_folder;  // current folder of the toolchain steps, ending in a separator
  std::string toolchain;     // lumo-asr\RISCV-GCC\bin
};
VoicePaths VoicePathsFor(const std::string& tool_folder);

// The search path's value with the toolchain folder added as its last entry: separators at
// its end are removed first, so no empty entry is left at the seam. Windows writes the
// separator after the folder as well (";T;"); on Linux a trailing ':' would put the current
// folder on the search path, so closing_separator is false there.
std::string ExtendedSearchPath(const std::string& value, const std::string& folder, char separator,
                               bool closing_separator);

#endif  // LUMO_VOICEPROG_VOICE_PATHS_H_
