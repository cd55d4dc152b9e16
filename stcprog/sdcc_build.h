// Stage 1 of stcprog: the prepared program compiled by SDCC into an Intel HEX file, converted
// by makebin into the 64 KiB image, and the part of the image that has to be downloaded.
#ifndef LUMO_STCPROG_SDCC_BUILD_H_
#define LUMO_STCPROG_SDCC_BUILD_H_

#include <cstdio>
#include <string>

#include "platform/window.h"

// The run's files, absolute, from the tool folder.
struct StcPaths {
  std::string user_program;  // lumo\main.c
  std::string hex;           // lumo\out\main.ihx
  std::string image;         // lumo\main.bin
};
StcPaths StcPathsFor(const std::string& tool_folder);

// Compile and convert, each reported on the status line. The command lines name their files
// relative to the tool folder, the current folder.
inline constexpr char kCompileCommand[] =
    ".\\lumo\\SDCC\\bin\\sdcc.exe .\\lumo\\main.c --stack-auto --disable-warning 126 "
    "--disable-warning 94 -Ilumo\\lib -Ilumo\\mylib -o .\\lumo\\out\\";
inline constexpr char kConvertCommand[] =
    ".\\lumo\\SDCC\\bin\\makebin.exe -s 65536 .\\lumo\\out\\main.ihx .\\lumo\\main.bin";
inline constexpr unsigned long kCompileLimitMs = 90000;
// Report capacities: at most 14095 and 4095 bytes of captured text.
inline constexpr size_t kCompileReport = 14096;
inline constexpr size_t kConvertReport = 4096;

enum class BuildEnd {
  kBuilt,      // the image is open at position 0 and its length known
  kFailed,     // a step failed; its report was shown and the quit requested
  kNoCapture,  // the capture could not start; no step ran
};

struct Image {
  std::FILE* file = nullptr;  // open for reading until the download ends
  long length = 0;            // index of the last byte to download
};

BuildEnd BuildImage(CProgressDlg* window, const StcPaths& paths, Image* image);

// The index of the last byte to download: from the second-to-last byte down to byte 1, the
// first that is not 0xFF; the size itself when there is none (or the file holds fewer than
// three bytes). The file is left at position 0.
long ImageLength(std::FILE* file);

#endif  // LUMO_STCPROG_SDCC_BUILD_H_
