// The toolchain stage of stcprog: the prepared program compiled by SDCC into an Intel HEX file, converted
// by makebin into the 64 KiB image, and the part of the image that has to be downloaded.
#ifndef LUMO_STCPROG_SDCC_BUILD_H_
#define LUMO_STCPROG_SDCC_BUILD_H_

#include <functional>
#include <string>
#include <vector>

#include "core/build_steps.h"
#include "stcprog/image.h"

namespace stcprog {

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
// The compile's report reads at most 14095 bytes of captured text (SDCC's warnings before an
// error can be long); the convert's the usual build::kReportCapacity.
inline constexpr size_t kCompileReport = 14096;
// What makebin -s 65536 writes: every byte of the flash, 0xFF where the program sets nothing.
inline constexpr long kImageSize = 65536;

// The two steps, each passing only with status 0 and its file, each told on the status line.
std::vector<build::Step> BuildSteps(const StcPaths& paths);

// Runs the steps, each passed step told through status, and reads the image into memory
// with its last byte to send found. Returns how the build ended: kOk with the image read; a
// step's ending; kImageIncomplete when the image is not the kImageSize bytes makebin writes
// (a full disk leaves it short, and a short image would erase the board for nothing; the
// file is deleted); kClosed when closed() said the pupil closed the window during a step.
ending::Ending BuildImage(const StcPaths& paths, const std::function<void(const char*)>& status,
                          const std::function<bool()>& closed, Image* image);

// After a download that found no board: the image is deleted (the next run builds it again).
void DropImage(const StcPaths& paths);

}  // namespace stcprog

#endif  // LUMO_STCPROG_SDCC_BUILD_H_
