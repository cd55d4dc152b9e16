// Texts a pupil sees that belong to the shared library. Stored in GBK (the source is UTF-8,
// the compiler writes GBK bytes).
#ifndef LUMO_CORE_TEXTS_H_
#define LUMO_CORE_TEXTS_H_

// %s is the program's file name.
inline constexpr char kCannotStartProgram[] = "无法启动程序 %s：找不到该程序或它无法运行。";
// %s is the program's file name, %lu the limit in milliseconds.
inline constexpr char kProgramTimedOut[] = "程序 %s 运行超过 %lu 毫秒，已被停止。";
// %s is the program's file name, %d its exit status.
inline constexpr char kProgramFailedSilently[] = "程序 %s 出错退出（退出码 %d），没有输出信息。";

// %s is the program's file name, then the file it should have written.
inline constexpr char kProgramLeftNoOutput[] = "程序 %s 没有生成文件 %s。";
// The file a step left cannot be looked at: its path is longer than the system's file calls
// take. %s is the program's file name, %s the path, %zu the longest path in bytes.
inline constexpr char kOutputPathTooLong[] =
    "程序 %s 生成的文件 %s 的路径超过 %zu 个字符，无法打开：请把 LumoBlock "
    "放到路径较短的文件夹里。";

// Both window tools, when the port cannot be opened; %d is the port number.
inline constexpr char kPortNotFound[] = "COM%d 没有发现，或被其它设备占用";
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

// The prepared program could not be written back (read-only, held by another program, disk
// full): building the file as it stands would put the wrong text on the board, so nothing is
// built. %s is the user program's path relative to the tool folder.
inline constexpr char kUserProgramNotWritten[] =
    "无法写回用户程序 %s（文件只读、被其它程序占用或磁盘已满），没有编译。";

// The prepared program grew past its bound (marker strings that hold other marker calls).
// %s is the user program's path relative to the tool folder.
inline constexpr char kUserProgramTooLarge[] =
    "用户程序 %s 转换汉字后超过 64 MB（显示汉字的字符串里又套着显示调用？），没有编译。";

// A font file that a glyph array needs cannot be opened or does not hold the record: the board
// would show nothing for the Chinese text, so nothing is built. %s is the file's bare name.
inline constexpr char kFontFileMissing[] = "找不到字库文件 %s，汉字无法显示，没有编译。";

#endif  // LUMO_CORE_TEXTS_H_
