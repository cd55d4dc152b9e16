/*
 * Works out from the tool folder and port name what a run needs: file paths, the compile, link and
 * convert steps that use them, a search path and the download arguments.
 */
#include "voiceprog/voice_paths.h"

#include "core/prepare.h"

namespace voiceprog {

namespace {

constexpr char kOutput[] =
    "asr-mcu\\ASR_MCU_SDK\\projects\\sample_gpio\\project_file\\eclipse\\pr_output";

}  // namespace

// tool_folder must end with a backslash, as names are appended directly: "C:\t" would give
// "C:\tasr-mcu".
VoicePaths VoicePathsFor(const std::string& tool_folder) {
  const std::string output = tool_folder + kOutput;
  return {tool_folder + kVoiceProfile.user_program,
          output + "\\src\\main.o",
          output + "\\sample_asr.elf",
          tool_folder + "asr-mcu\\user_code\\user.bin",
          output + "\\",
          tool_folder + "lumo-asr\\RISCV-GCC\\bin"};
}

std::vector<build::Step> BuildSteps(const VoicePaths& paths) {
  using ending::Step;
  return {{Step::kCompile, kCompileCommand, kCompileLimitMs, paths.object, true,
           build::kReportCapacity},
          {Step::kLink, kLinkCommand, kLinkLimitMs, paths.elf, true, build::kReportCapacity},
          {Step::kConvert, kImageCommand, process::kInfinite, paths.image, true,
           build::kReportCapacity}};
}

// Trailing separators are cut so that just one precedes the folder: "a;;" and "b" give "a;b;",
// "a:" and "b" give "a:b". An empty value gives ";b;" but plain "b" with ':', where an empty entry
// would mean the current folder.
std::string ExtendedSearchPath(const std::string& value, const std::string& folder,
                               char separator) {
  const bool windows_list = separator == ';';
  std::string path = value;
  while (!path.empty() && path.back() == separator) path.pop_back();
  if (windows_list || !path.empty()) path += separator;
  path += folder;
  if (windows_list) path += separator;
  return path;
}

std::string DownloadParameters(const std::string& port_name) {
  return std::string("-w -c CI112X -b1500000 -f ") + kFirmware + " --step1-baudrate 115200 -n " +
         port_name;
}

}  // namespace voiceprog
