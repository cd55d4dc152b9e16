// Texts of stcprog, stored in GBK (the source is UTF-8, the compiler writes GBK bytes).
#ifndef LUMO_STCPROG_STC_TEXTS_H_
#define LUMO_STCPROG_STC_TEXTS_H_

#include "core/texts.h"

namespace stcprog {

inline constexpr char kCompiling[] = "编译中...";
inline constexpr char kHexBuilt[] = "hex文件生成成功！";
inline constexpr char kBinBuilt[] = "BIN文件生成成功！";
// The status line while a failed step's report shows: the compile (SDCC's own errors), its
// link (SDCC links in the same step; its messages tell), the conversion.
inline constexpr char kCompileFailed[] = "编译失败";
inline constexpr char kLinkFailed[] = "链接失败";
inline constexpr char kConvertFailed[] = "BIN文件生成失败";

inline constexpr char kWaitingForPower[] = "等待CPU重新上电";
inline constexpr char kNoBoard[] = "选择端口上没有相应板子或选择错误";
inline constexpr char kDownloadAgain[] = "请重新下载程序";
inline constexpr char kConnecting[] = "上电成功正在连接中...";
// %d is the new baud rate.
inline constexpr char kBaudSet[] = "波特率%d 设置成功";
inline constexpr char kErasing[] = "CPU 擦除中...";
// %d is the image length.
inline constexpr char kWriting[] = "共%d字节写入中";
inline constexpr char kWritten[] = "写入成功";
inline constexpr char kRunning[] = "下载成功程序已运行";
inline constexpr char kTimedOutStatus[] = "下载超时，请重新下载";
inline constexpr char kTimedOutMessage[] = "下载超时，请重新下载！";
// The port failed during the download (a USB adapter pulled out): the status line, and the
// message, %d the port number.
inline constexpr char kPortGoneStatus[] = "串口断开了，请重新下载";
inline constexpr char kPortGoneMessage[] = "串口 COM%d 断开了（USB 线被拔出？），请插好后重新下载";

// --help (what the program does, how the host starts it, the unattended message boxes).
inline constexpr char kUsage[] =
    "stcprog：编译 LumoBlock 为 STC8 板生成的程序（lumo\\main.c），并通过串口下载到板子上。\n"
    "用法：stcprog COM<端口号>，由 LumoBlock 在工具文件夹中启动。\n"
    "环境变量 LUMO_MSGBOX_LOG=<文件>：消息框不显示，而是写入该文件。";

}  // namespace stcprog

#endif  // LUMO_STCPROG_STC_TEXTS_H_
