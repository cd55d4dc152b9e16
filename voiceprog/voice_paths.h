// voiceprog's files and folders under the tool folder, its three toolchain commands, its
// hand-offs to the module's batch file and download program, and the extension of the
// program search path by its toolchain folder.
#ifndef LUMO_VOICEPROG_VOICE_PATHS_H_
#define LUMO_VOICEPROG_VOICE_PATHS_H_

#include <string>
#include <vector>

#include "core/build_steps.h"

namespace voiceprog {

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
// its end are removed first, so no empty entry is left at the seam. A Windows list (';')
// gets a separator before and after the folder (";T;" when the value is empty). In a Linux
// list (':') an empty entry means the current folder, so none is added there: "value:T",
// or "T" alone.
std::string ExtendedSearchPath(const std::string& value, const std::string& folder, char separator);

// The toolchain steps, run from the build folder: the SDK root is five levels up, the
// asr-mcu folder with the user program and the user_code folder six. The spacing is the
// module SDK's own.
inline constexpr char kCompileCommand[] =
    "riscv-none-embed-g++ -march=rv32imafc -mabi=ilp32f -mcmodel=medlow -msmall-data-limit=8 "
    "-msave-restore -mfdiv -Os -fmessage-length=0 -fsigned-char -ffunction-sections "
    "-fdata-sections -fno-delete-null-pointer-checks -fno-unroll-loops  -fpermissive  -g3 "
    "-I\"../../../../../driver/ASR_chip_driver/inc\" -I\"../../../../../components/log\" "
    "-I\"../../../../../system\" -I\"../../../../../projects/sample_gpio/src\" "
    "-I\"../../../../../projects/sample_gpio/src/CString\"  -I\"../../../../../../myLib\" "
    "-std=gnu11 -w -c -o \"src/main.o\" \"../../../../../../main.c\" ";
inline constexpr char kLinkCommand[] =
    "riscv-none-embed-g++ -march=rv32imafc -mabi=ilp32f -mcmodel=medlow -msmall-data-limit=8 "
    "-msave-restore -mfdiv -Os -fmessage-length=0 -fsigned-char -ffunction-sections "
    "-fdata-sections -fno-delete-null-pointer-checks -fno-unroll-loops  -g3 -T "
    "\"../../../src/ASR.lds\" -nostartfiles -Xlinker --gc-sections -Xlinker  "
    "-L\"../../../../../libs\" -Wl,-Map,\"sample_gpio.map\" --specs=nano.specs -u _printf_float -o "
    "\"sample_asr.elf\"  ./system/ASR_handlers.o ./system/ASR_it.o ./system/ASR_system.o "
    "./system/platform_config.o  ./startup/ASR_init.o ./startup/ASR_vtable.o ./startup/cpu_port.o  "
    "./src/wiring.o  ./src/syscall.o ./src/main.o   asrcore.a  -lm -lstartup -lnmsis";
inline constexpr char kImageCommand[] =
    "riscv-none-embed-objcopy -O binary \"sample_asr.elf\"  "
    "\"..\\..\\..\\..\\..\\..\\user_code\\user.bin\" ";
inline constexpr unsigned long kCompileLimitMs = 10000;
inline constexpr unsigned long kLinkLimitMs = 40000;

// The three steps in the build folder, each passing only with status 0 and its file.
std::vector<build::Step> BuildSteps(const VoicePaths& paths);

// The hand-offs, started from the tool folder, and the download file that the batch file
// makes for the download program.
inline constexpr char kBatchFile[] = "asr-mcu\\makebin.bat";
inline constexpr char kFirmware[] = "asr-mcu\\Firmware_1.0.0_.bin";
inline constexpr char kDownloadProgram[] = "asr-download.exe";

// The download program's parameters for the port, by its name ("COM3", made from its number
// alone, so that nothing else of the host's command line can reach the download program's).
std::string DownloadParameters(const std::string& port_name);

}  // namespace voiceprog

#endif  // LUMO_VOICEPROG_VOICE_PATHS_H_
