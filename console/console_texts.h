// Texts of the console build tools, stored in GBK (the source is UTF-8, the compiler writes
// GBK bytes).
#ifndef LUMO_CONSOLE_CONSOLE_TEXTS_H_
#define LUMO_CONSOLE_CONSOLE_TEXTS_H_

namespace console {

// ch32hex: the success notice and its caption.
inline constexpr char kNoticeCaption[] = "提示";
inline constexpr char kHexOnDesktop[] = "编译成功 生成main.hex在桌面";

// ch32hex: the desktop folder is not there (%s is the folder; empty when there is none at
// all), so main.hex has nowhere to go.
inline constexpr char kNoDesktop[] = "找不到桌面文件夹 %s，无法生成 main.hex";

// ch32drive: follows the image size of a successful copy; the walk met no removable drive.
inline constexpr char kBytesCopied[] = "字节复制成功";
inline constexpr char kNoHardware[] = "没有找到硬件";
// ch32drive: a removable drive refused the image (%s is its root). The line must not hold
// the success line's words: a host that looks for them would take it for a copy.
inline constexpr char kCopyRefused[] = "无法把 download.bin 写入 %s（磁盘已满或写保护）";

// ch57build: the success line, before the ISP program starts.
inline constexpr char kPressDownloadKey[] =
    "编译成功，生成downoad.bin在LumoBlock的ch57x中.请按开发板上下载键";
// ch57build: the ISP program could not be started (%s is its path from the tool folder).
inline constexpr char kIspNotStarted[] = "无法启动 %s，请检查 LumoBlock 的 ch57x 文件夹";

}  // namespace console

#endif  // LUMO_CONSOLE_CONSOLE_TEXTS_H_
