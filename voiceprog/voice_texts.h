// Texts of voiceprog, stored in GBK (the source is UTF-8, the compiler writes GBK bytes).
#ifndef LUMO_VOICEPROG_VOICE_TEXTS_H_
#define LUMO_VOICEPROG_VOICE_TEXTS_H_

#include "core/texts.h"

namespace voiceprog {

inline constexpr char kCompiling[] = "编译中";
inline constexpr char kCompiled[] = "编译成功！生成ELF文件中...";
inline constexpr char kElfBuilt[] = "ELF编译成功！生成BIN文件中...";
inline constexpr char kBinBuilt[] = "bin编译成功！";
inline constexpr char kMerging[] = "烧写文件合成中！";
inline constexpr char kDownloading[] = "烧写文件中请等待！";
inline constexpr char kCompileFailed[] = "编译失败！显示失败语句";
// The status line after a failed step other than the compile, and after the batch file
// left no download file.
inline constexpr char kLinkFailed[] = "链接失败";
inline constexpr char kImageFailed[] = "BIN文件生成失败";
inline constexpr char kMergeFailed[] = "烧写文件合成失败";
// The build folder of the module's SDK cannot be entered (%s is the folder): compiling
// anywhere else would find no SDK files.
inline constexpr char kNoBuildFolder[] = "无法进入编译文件夹 %s，请检查 asr-mcu 文件夹，没有编译。";
// The download program could not be started (%s is its file); and the status line then.
inline constexpr char kDownloadNotStarted[] = "无法启动下载程序 %s，请检查 LumoBlock 文件夹";
inline constexpr char kDownloadNotStartedStatus[] = "下载程序没有启动";
// The batch file left no download file (%s is its path from the tool folder): nothing is
// handed to the download program.
inline constexpr char kNoFirmware[] = "没有生成烧写文件 %s，请检查 asr-mcu 文件夹，没有下载";

// --help (what the program does, how the host starts it, the unattended message boxes).
inline constexpr char kUsage[] =
    "voiceprog：编译 LumoBlock 为语音模块生成的程序（asr-mcu\\main.c），生成烧写文件，"
    "交给模块的下载程序烧写到板子上。\n"
    "用法：voiceprog COM<端口号>，由 LumoBlock 在工具文件夹中启动。\n"
    "环境变量 LUMO_MSGBOX_LOG=<文件>：消息框不显示，而是写入该文件。";

}  // namespace voiceprog

#endif  // LUMO_VOICEPROG_VOICE_TEXTS_H_
