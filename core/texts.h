// Texts a pupil sees that belong to the shared library. Stored in GBK (the source is UTF-8,
// the compiler writes GBK bytes).
#ifndef LUMO_CORE_TEXTS_H_
#define LUMO_CORE_TEXTS_H_

// %s is the program's file name.
inline constexpr char kCannotStartProgram[] = "无法启动程序 %s：找不到该程序或它无法运行。";
// %s is the program's file name, %lu the limit in seconds.
inline constexpr char kProgramTimedOut[] = "程序 %s 运行超过 %lu 秒，已被停止。";
// %s is the program's file name, %d its exit status.
inline constexpr char kProgramFailedSilently[] = "程序 %s 出错退出（退出码 %d），没有输出信息。";
// The program crashed (Windows ended it for an exception); said whatever it printed before.
// %s is the program's file name, %s the exception code ("0xC0000005"), which the pupil can
// pass on.
inline constexpr char kProgramCrashed[] =
    "程序 %s 崩溃了（错误代码 %s）。请再试一次；如果还是这样，请把这个错误代码告诉老师。";

// %s is the program's file name, then the file it should have written.
inline constexpr char kProgramLeftNoOutput[] = "程序 %s 没有生成文件 %s。";
// The file a step left cannot be looked at: its path is longer than the system's file calls
// take. %s is the program's file name, %s the path, %zu the longest path in characters.
inline constexpr char kOutputPathTooLong[] =
    "程序 %s 生成的文件 %s 的路径超过 %zu 个字符，无法打开：请把 LumoBlock "
    "放到路径较短的文件夹里。";

// A converter ended well but its image is short of what it must hold (makebin -s 65536 writes
// 65536 bytes; a RISC-V image holds at least one): the disk may be full. %s is the program,
// %s the image, %d the bytes it holds.
inline constexpr char kImageIncomplete[] =
    "程序 %s 生成的文件 %s 不完整（只有 %d 字节），磁盘可能已满。";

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

// Another run of a tool holds the tool folder (a double click started two): this one ends at
// once and touches nothing, since the program it would read is the one the first run prepared.
inline constexpr char kAnotherRun[] = "上一次的编译还没有结束，请等它结束后再试";

// The tool folder is too long for the longest path the tool uses (%d its length, %lu the
// longest it may be, counted as the system counts them), so nothing is built.
inline constexpr char kToolFolderTooLong[] =
    "LumoBlock 所在的文件夹路径有 %d 个字符，超过了 %lu 个，无法编译，请把 LumoBlock "
    "放到路径较短的文件夹";
// The tool folder's name holds characters that the outside programs cannot take (%s: the
// characters found, "% 或 ;").
inline constexpr char kFolderNameUnusable[] =
    "LumoBlock 所在的文件夹名里有 %s，下载程序无法使用，请把 LumoBlock "
    "放到名字里没有这些字符的文件夹";

// The tool folder's name holds characters that the system's code page lacks and the volume
// gives no short name: the compilers, which take their paths in that code page, cannot be
// given it.
inline constexpr char kFolderNotInCodePage[] =
    "LumoBlock 所在的文件夹名里有这台电脑的语言设置不支持的字符，编译器无法使用，请把 LumoBlock "
    "放到名字只有英文字母和数字的文件夹";

// The user program's own path is longer than the system's file calls take, so it cannot be
// read or prepared: %zu is the longest path in characters, %s the path's end.
inline constexpr char kUserProgramPathTooLong[] =
    "用户程序的路径超过 %zu 个字符，无法读取（%s）：请把 LumoBlock 放到路径较短的文件夹里。"
    "没有编译。";

// The user program's file is no regular file (a FIFO, a device, a folder): it is not read.
// %s is its path relative to the tool folder.
inline constexpr char kUserProgramNotAFile[] = "用户程序 %s 不是普通的文件，无法读取，没有编译。";
// The user program's file is larger than 64 MB: no program of the host's is, and it is not read.
inline constexpr char kUserProgramFileTooLarge[] = "用户程序 %s 超过 64 MB，太大了，没有编译。";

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

// --- What a failed compile or link means (core/diagnosis.h) -------------------------------
// The lead line before the compiler's own text: the stage that failed, with the pupil's line
// (%d) when a message names it.
inline constexpr char kCompileErrorAtLine[] = "编译出错：请按下面的提示修改程序（第 %d 行）。";
inline constexpr char kCompileError[] = "编译出错：请按下面的提示修改程序。";
inline constexpr char kLinkErrorAtLine[] = "链接出错：请按下面的提示修改程序（第 %d 行）。";
inline constexpr char kLinkError[] = "链接出错：请按下面的提示修改程序。";

// The hints, one sentence each; every %s is a name taken from the compiler's message.
// A name used but never declared.
inline constexpr char kHintUndeclared[] = "%s 还没有定义：先定义它，或检查名字有没有写错。";
// A statement or block not closed.
inline constexpr char kHintSemicolonOrBrace[] = "可能少了分号“;”或括号“}”，请检查这一行和上一行。";
// A call of a function that does not exist, with the compiler's suggestion, and without.
inline constexpr char kHintNoSuchFunctionDidYouMean[] = "没有叫 %s 的函数，是不是 %s？";
inline constexpr char kHintNoSuchFunction[] = "没有叫 %s 的函数，请检查名字有没有写错。";
// A call with too few or too many arguments.
inline constexpr char kHintWrongArgumentCount[] = "调用 %s 时给的参数个数不对。";
// A name defined twice (in the program, or in the program and the board's code).
inline constexpr char kHintDefinedTwice[] = "%s 定义了两次：删掉一个，或给其中一个换个名字。";
// The program does not fit the chip's flash.
inline constexpr char kHintProgramTooLarge[] =
    "程序太大，板子存不下：少显示一些汉字，或去掉不用的部分";
// The variables do not fit the chip's RAM.
inline constexpr char kHintVariablesTooLarge[] =
    "变量太大，板子的内存放不下：把大数组改小，或少用一些变量。";
// A function declared and called but never written.
inline constexpr char kHintFunctionNotWritten[] =
    "函数 %s 用到了但没有写出来：请写出这个函数，或检查名字有没有写错。";

#endif  // LUMO_CORE_TEXTS_H_
