// Texts of the console build tools, stored in GBK (the source is UTF-8, the compiler writes
// GBK bytes).
#ifndef LUMO_CONSOLE_CONSOLE_TEXTS_H_
#define LUMO_CONSOLE_CONSOLE_TEXTS_H_

namespace console {

// The console's title while a tool works, after the tool's name and ": ": the build's three
// steps (the convert step names what it makes) and ch32drive's copying to the drives.
inline constexpr char kTitleCompiling[] = "编译中";
inline constexpr char kTitleLinking[] = "链接中";
inline constexpr char kTitleMakingHex[] = "生成 HEX 中";
inline constexpr char kTitleMakingBin[] = "生成 BIN 中";
inline constexpr char kTitleCopying[] = "复制中";

// ch32hex: the success notice and its caption.
inline constexpr char kNoticeCaption[] = "提示";
inline constexpr char kHexOnDesktop[] = "编译成功 生成main.hex在桌面";

// ch32hex: the desktop folder is not there (%s is the folder; empty when there is none at
// all), so main.hex has nowhere to go.
inline constexpr char kNoDesktop[] = "找不到桌面文件夹 %s，无法生成 main.hex";
// The desktop's name holds characters that the system's code page lacks, and it has no short
// name: the compilers cannot be given the path of main.hex.
inline constexpr char kDesktopNotInCodePage[] =
    "桌面文件夹的名字里有这台电脑的语言设置不支持的字符，无法生成 main.hex";

// ch32drive: follows the image size of a successful copy; the walk met no removable drive.
inline constexpr char kBytesCopied[] = "字节复制成功";
inline constexpr char kNoHardware[] = "没有找到硬件";
// ch32drive: a removable drive refused the image (%s is its root). The line must not hold
// the success line's words: a host that looks for them would take it for a copy.
inline constexpr char kCopyRefused[] = "无法把 download.bin 写入 %s（磁盘已满或写保护）";
// ch32drive: a drive of the list is gone since it was taken (%s is its root), most likely the
// board unplugged during the build.
inline constexpr char kDriveGone[] = "%s 不见了";
// ch32drive: the built image cannot be opened to be filled up (%s is its path).
inline constexpr char kImageUnusable[] = "无法打开 %s 补足长度，没有复制到板子上。";

// ch57build: the success line, before the ISP program starts.
inline constexpr char kPressDownloadKey[] =
    "编译成功，生成downoad.bin在LumoBlock的ch57x中.请按开发板上下载键";
// ch57build: the ISP program could not be started (%s is its path from the tool folder).
inline constexpr char kIspNotStarted[] = "无法启动 %s，请检查 LumoBlock 的 ch57x 文件夹";

// --help of the three tools (what each does, how the host starts it, the unattended boxes).
inline constexpr char kCh32HexUsage[] =
    "ch32hex：编译 LumoBlock 为 CH32V103 板生成的程序（ch32v103\\main.cpp），在桌面生成 "
    "main.hex。\n"
    "用法：ch32hex，由 LumoBlock 在工具文件夹中启动，不读参数。\n"
    "环境变量 LUMO_MSGBOX_LOG=<文件>：消息框不显示，而是写入该文件。";
inline constexpr char kCh32DriveUsage[] =
    "ch32drive：编译 LumoBlock 为 CH32V103 板生成的程序（ch32v103\\main.cpp），"
    "把 download.bin 复制到每个可移动磁盘（下载模式下的板子）。\n"
    "用法：ch32drive，由 LumoBlock 在工具文件夹中启动，不读参数。";
inline constexpr char kCh57BuildUsage[] =
    "ch57build：编译 LumoBlock 为 CH573 板生成的程序（ch57x\\main.c），生成 ch57x\\download.bin "
    "并启动 ISP 下载程序。\n"
    "用法：ch57build，由 LumoBlock 在工具文件夹中启动，不读参数。";

}  // namespace console

#endif  // LUMO_CONSOLE_CONSOLE_TEXTS_H_
