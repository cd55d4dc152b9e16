// Texts a pupil sees that belong to the shared library. Stored in GBK (the source is UTF-8,
// the compiler writes GBK bytes).
#ifndef LUMO_CORE_TEXTS_H_
#define LUMO_CORE_TEXTS_H_

// The line before a compiler's or linker's own error messages: which stage failed, what to
// do, and (%d) the line of the pupil's program that the first error names.
inline constexpr char kCompileErrorLead[] = "编译出错：请按下面的提示修改程序（第 %d 行）。";
inline constexpr char kCompileErrorLeadNoLine[] = "编译出错：请按下面的提示修改程序。";
inline constexpr char kLinkErrorLead[] = "链接出错：请按下面的提示修改程序（第 %d 行）。";
inline constexpr char kLinkErrorLeadNoLine[] = "链接出错：请按下面的提示修改程序。";

// %s is the program's file name.
inline constexpr char kCannotStartProgram[] = "无法启动程序 %s：找不到该程序或它无法运行。";
// %s is the program's file name, %lu the limit in seconds.
inline constexpr char kProgramTimedOut[] = "程序 %s 运行超过 %lu 秒，已被停止。";
// %s is the program's file name, %d its exit status.
inline constexpr char kProgramFailedSilently[] = "程序 %s 出错退出（退出码 %d），没有输出信息。";

// %s is the program's file name, then the file it should have written.
inline constexpr char kProgramLeftNoOutput[] = "程序 %s 没有生成文件 %s。";
// The file a step left cannot be looked at: its path is longer than the system's file calls
// take. %s is the program's file name, %s the path, %zu the longest path in characters.
inline constexpr char kOutputPathTooLong[] =
    "程序 %s 生成的文件 %s 的路径超过 %zu 个字符，无法打开：请把 LumoBlock "
    "放到路径较短的文件夹里。";

// Both window tools, when the port cannot be opened; %d is the port number.
inline constexpr char kPortNotFound[] = "COM%d 没有发现，或被其它设备占用";
// The line after it that says which it was, where the system tells (%d is the port number):
// another program holds the port, or this PC has no such port now.
inline constexpr char kPortTakenNote[] = "（COM%d 正被其它程序使用，请关掉它）";
inline constexpr char kPortMissingNote[] = "（这台电脑现在没有 COM%d）";
// The line after stcprog's no-board message: what the pupil does next.
inline constexpr char kNoBoardNextStep[] =
    "请检查 USB 线；看到\"等待CPU重新上电\"时，给板子断电再上电";
// Linux: the port is there but this user may not open it; %d the port, %s its device, %s the
// group to join.
inline constexpr char kPortNotAllowed[] =
    "COM%d（%s）不允许当前用户打开：请把用户加入 %s 组，然后重新登录";

// The port help after a port message: the serial ports of this PC, one a line after the
// heading, or that it has none; and, when one USB adapter is all there is, that the board is
// probably on it (%s its port).
inline constexpr char kPortsHeading[] = "这台电脑的串口：";
inline constexpr char kNoPortsFound[] = "没有找到任何串口";
inline constexpr char kOnlyUsbPort[] = "只有一个 USB 串口：%s，板子可能在这个端口上";

// The user program's own path is longer than the system's file calls take, so it cannot be
// read or prepared: %zu is the longest path in characters, %s the path's end.
inline constexpr char kUserProgramPathTooLong[] =
    "用户程序的路径超过 %zu 个字符，无法读取（%s）：请把 LumoBlock 放到路径较短的文件夹里。"
    "没有编译。";

// The prepared program could not be written back (read-only, held by another program, disk
// full): building the file as it stands would put the wrong text on the board, so nothing is
// built. %s is the user program's path relative to the tool folder.
inline constexpr char kUserProgramNotWritten[] =
    "无法写回用户程序 %s（文件只读、被其它程序占用或磁盘已满），没有编译。";

// The prepared program grew past its bound (marker strings that hold other marker calls).
// %s is the user program's path relative to the tool folder.
inline constexpr char kUserProgramTooLarge[] =
    "用户程序 %s 转换汉字后超过 64 MB（显示汉字的字符串里又套着显示调用？），没有编译。";

#endif  // LUMO_CORE_TEXTS_H_
