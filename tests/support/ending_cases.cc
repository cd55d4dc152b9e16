/*
 * Holds a table of the ways a tool's run can end, each row joining a cause to its ending, status
 * line, message and log line. Make writes the rows through C, whose chained setters let a row name
 * only the fields it needs, and Cases builds the table once and shares it. EndingOf turns a row
 * into an ending::Ending for a given tool folder and report. Expand fills the placeholders in a
 * text, since folders, reports and port lists are known only when a case is run.
 */
#include "tests/support/ending_cases.h"

#include "platform/host.h"

namespace endings {

namespace {

using ending::Step;
using ending::What;

// A case set up by name: C("stcprog", Cause::kPortMissing, What::kPortMissing).Port(3)...
struct C : Case {
  // These arguments identify a row; one that leaves out the last holds for Where::kBoth. The other
  // fields keep the values Case gives them until a setter writes them.
  C(const char* tool_name, Cause why, What end, Where at = Where::kBoth) {
    tool = tool_name;
    cause = why;
    what = end;
    where = at;
  }
  // The meaning of exit_status follows the ending. It is an exit code for a failed step, the
  // exception code cast to int for a crash, the image's size in bytes for an incomplete image (100
  // in the makebin row, the default 0 in the ch57build row), and the folder's length, 245, for a
  // tool folder that is too long.
  C& OfStep(Step s, const char* name, int exit_status = 0, bool said = false) {
    step = s;
    program = name;
    status = exit_status;
    printed = said;
    return *this;
  }
  // The compile-error rows spell the number out again in Shows and in Logs, so a change of 5 here
  // has to be made in all three places.
  C& Line(int n, const char* sentence) {
    line = n;
    hint = sentence;
    return *this;
  }
  // Mostly a path, in which a leading {T} stands for the tool folder. The kFolderNameUnusable row
  // puts the offending characters here instead, "%;", and Expand lists them one by one for
  // {named}.
  C& Path(const char* p) {
    path = p;
    return *this;
  }
  // The shared port texts have COM3 written into them, so a row that uses them must pass 3. No
  // placeholder carries the number into the text.
  C& Port(int n) {
    port = n;
    return *this;
  }
  // The row's message names the group in full as well, so the two must agree.
  C& Group(const char* g) {
    group = g;
    return *this;
  }
  // Both fields are written on each call: leaving out after sets status_after to null, and the
  // kNoBoard row passes null first to give only the later status.
  C& Status(const char* while_shown, const char* after = nullptr) {
    status_line = while_shown;
    status_after = after;
    return *this;
  }
  // The text may hold {path}, {named}, {limit}, {ports} and {report}, the placeholders that Expand
  // knows. {T} is not among them and works only in Path. Passing u8 literals as const char* relies
  // on a language mode before C++20, where they are still plain char.
  C& Shows(const char* t) {
    text = t;
    return *this;
  }
  // Rows write {path} here in the same form as in Shows. Program names and numbers are spelled
  // out, as no placeholder stands for them.
  C& Logs(const char* l) {
    logged = l;
    return *this;
  }
};

// The hint of the three compile-error rows. Their Shows texts contain the same sentence typed out,
// so the wording has to change in both places.
constexpr char kUndefined[] = u8"wait_time 还没有定义：先定义它，或检查名字有没有写错。";
constexpr char kPortMissingText[] =
    u8"COM3 没有发现，或被其它设备占用\n（这台电脑现在没有 COM3）{ports}";
constexpr char kPortTakenText[] =
    u8"COM3 没有发现，或被其它设备占用\n（COM3 正被其它程序使用，请关掉它）{ports}";
constexpr char kProgramPathTooLong[] =
    u8"用户程序的路径超过 {limit} 个字符，无法读取（{path}）：请把 LumoBlock "
    u8"放到路径较短的文件夹里。没有编译。";

// Each row is a temporary C whose setters return a reference to it, and the list copies the Case
// part before the temporary ends. C adds no data of its own, so nothing is lost in that copy; a
// field added to C instead of Case would be dropped without a word.
std::vector<Case> Make() {
  // A pointer to a literal, which stays valid after Make returns. Messages and log lines have to
  // repeat the name, since adjacent literals can be joined but a pointer cannot join them.
  const char* const gxx = "riscv-none-embed-g++";
  return {
      // ---- stcprog
      C("stcprog", Cause::kCompileError, What::kFailed)
          .OfStep(Step::kCompile, "sdcc.exe", 1, true)
          .Line(5, kUndefined)
          .Status(u8"编译失败")
          .Shows(u8"编译出错：请按下面的提示修改程序（第 5 行）。\n"
                 u8"wait_time 还没有定义：先定义它，或检查名字有没有写错。\n{report}")
          .Logs("failed: sdcc.exe ended with status 1 (compile step), first error on line 5"),
      C("stcprog", Cause::kFontMissing, What::kFontMissing)
          .Path("ziku3.bin")
          .Shows(u8"找不到字库文件 ziku3.bin，汉字无法显示，没有编译。")
          .Logs("not built: the font file ziku3.bin is missing or cannot be read"),
      // A full disk: makebin ends well but its image is short; no download erases the board.
      C("stcprog", Cause::kImageShort, What::kImageIncomplete)
          .OfStep(Step::kConvert, "makebin.exe", 100)
          .Path("{T}lumo\\main.bin")
          .Status(u8"BIN文件生成失败")
          .Shows(u8"程序 makebin.exe 生成的文件 {path} 不完整（只有 100 字节），磁盘可能已满。")
          .Logs("failed: the image {path} that makebin.exe left holds only 100 bytes"),
      // Only a regular file is read: a FIFO would hang the tool for ever.
      C("stcprog", Cause::kProgramNotAFile, What::kProgramNotAFile, Where::kLinuxOnly)
          .Path("lumo\\main.c")
          .Shows(u8"用户程序 {path} 不是普通的文件，无法读取，没有编译。")
          .Logs("not built: the program {path} is no regular file"),
      C("stcprog", Cause::kProgramFileTooLarge, What::kProgramFileTooLarge)
          .Path("lumo\\main.c")
          .Shows(u8"用户程序 {path} 超过 64 MB，太大了，没有编译。")
          .Logs("not built: the program {path} is larger than 64 MB"),
      C("stcprog", Cause::kCompilerMissing, What::kCannotStart)
          .OfStep(Step::kCompile, "sdcc.exe")
          .Status(u8"编译失败")
          .Shows(u8"无法启动程序 sdcc.exe：找不到该程序或它无法运行。")
          .Logs("failed: sdcc.exe could not be started"),
      // Windows ends a program that crashed with the exception's code; a Linux program killed
      // by its signal ends with a status.
      C("stcprog", Cause::kCompilerCrashes, What::kCrashed, Where::kWindowsOnly)
          .OfStep(Step::kCompile, "sdcc.exe", static_cast<int>(0xC0000005u))
          .Status(u8"编译失败")
          .Shows(u8"{report}程序 sdcc.exe 崩溃了（错误代码 0xC0000005）。请再试一次；如果还是这样，"
                 u8"请把这个错误代码告诉老师。")
          .Logs("failed: sdcc.exe crashed (0xC0000005) (compile step)"),
      C("stcprog", Cause::kConvertFailsSilently, What::kFailed)
          .OfStep(Step::kConvert, "makebin.exe", 1)
          .Status(u8"BIN文件生成失败")
          .Shows(u8"程序 makebin.exe 出错退出（退出码 1），没有输出信息。")
          .Logs("failed: makebin.exe ended with status 1 (convert step)"),
      // A folder in which the converter's path would be too long is refused first, so no
      // run comes this far.
      C("ch32hex", Cause::kProgramPathTooLong, What::kProgramPathTooLong, Where::kUnitOnly)
          .Path("{T}ch32v103\\main.cpp")
          .Shows(kProgramPathTooLong)
          .Logs("not built: the program's path {path} is past the longest path"),
      C("stcprog", Cause::kPortMissing, What::kPortMissing)
          .Port(3)
          .Shows(kPortMissingText)
          .Logs("COM3 is not there"),
      // Wine does not keep a port to one program.
      C("stcprog", Cause::kPortTaken, What::kPortTaken, Where::kLinuxOnly)
          .Port(3)
          .Shows(kPortTakenText)
          .Logs("COM3 is held by another program"),
      C("stcprog", Cause::kPortNotAllowed, What::kPortNotAllowed, Where::kUnitOnly)
          .Port(12)
          .Path("/dev/ttyUSB0")
          .Group("dialout")
          .Shows(u8"COM12（{path}）不允许当前用户打开：请把用户加入 dialout 组，然后重新登录")
          .Logs("COM12 ({path}) may not be opened by this user"),
      C("stcprog", Cause::kNoBoard, What::kNoBoard)
          .Port(3)
          .Status(nullptr, u8"请重新下载程序")
          .Shows(u8"选择端口上没有相应板子或选择错误\n"
                 u8"请检查 USB 线；看到\"等待CPU重新上电\"时，给板子断电再上电{ports}")
          .Logs("no board answered on COM3"),
      C("stcprog", Cause::kBoardSilentAfterErase, What::kDownloadTimedOut)
          .Shows(u8"下载超时，请重新下载！")
          .Logs("the download timed out"),
      C("stcprog", Cause::kAdapterPulledOut, What::kPortGone)
          .Port(3)
          .Status(u8"串口断开了，请重新下载")
          .Shows(u8"串口 COM3 断开了（USB 线被拔出？），请插好后重新下载")
          .Logs("COM3 failed during the download (unplugged?)"),

      // ---- voiceprog
      C("voiceprog", Cause::kCompileError, What::kFailed)
          .OfStep(Step::kCompile, gxx, 1, true)
          .Line(5, kUndefined)
          .Status(u8"编译失败！显示失败语句")
          .Shows(u8"编译出错：请按下面的提示修改程序（第 5 行）。\n"
                 u8"wait_time 还没有定义：先定义它，或检查名字有没有写错。\n{report}")
          .Logs("failed: riscv-none-embed-g++ ended with status 1 (compile step), first error on "
                "line 5"),
      C("voiceprog", Cause::kFontMissing, What::kFontMissing)
          .Path("ziku3.bin")
          .Shows(u8"找不到字库文件 ziku3.bin，汉字无法显示，没有编译。")
          .Logs("not built: the font file ziku3.bin is missing or cannot be read"),
      C("voiceprog", Cause::kCompilerMissing, What::kCannotStart)
          .OfStep(Step::kCompile, gxx)
          .Status(u8"编译失败！显示失败语句")
          .Shows(u8"无法启动程序 riscv-none-embed-g++：找不到该程序或它无法运行。")
          .Logs("failed: riscv-none-embed-g++ could not be started"),
      C("voiceprog", Cause::kConvertFailsSilently, What::kFailed)
          .OfStep(Step::kConvert, "riscv-none-embed-objcopy", 1)
          .Status(u8"BIN文件生成失败")
          .Shows(u8"程序 riscv-none-embed-objcopy 出错退出（退出码 1），没有输出信息。")
          .Logs("failed: riscv-none-embed-objcopy ended with status 1 (convert step)"),
      C("voiceprog", Cause::kBuildFolderMissing, What::kBuildFolderMissing)
          .Path(
              "{T}asr-mcu\\ASR_MCU_SDK\\projects\\sample_gpio\\project_file\\eclipse\\pr_output\\")
          .Shows(u8"无法进入编译文件夹 {path}，请检查 asr-mcu 文件夹，没有编译。")
          .Logs("not built: the build folder {path} cannot be entered"),
      C("voiceprog", Cause::kNoFirmware, What::kNoFirmware)
          .Path("asr-mcu\\Firmware_1.0.0_.bin")
          .Status(u8"烧写文件合成失败")
          .Shows(u8"没有生成烧写文件 {path}，请检查 asr-mcu 文件夹，没有下载")
          .Logs("no download file {path}"),
      C("voiceprog", Cause::kPortMissing, What::kPortMissing)
          .Port(3)
          .Shows(kPortMissingText)
          .Logs("COM3 is not there"),
      C("voiceprog", Cause::kPortTaken, What::kPortTaken, Where::kLinuxOnly)
          .Port(3)
          .Shows(kPortTakenText)
          .Logs("COM3 is held by another program"),
      // The batch file and the search path cannot take the folder's name ({path}: the
      // characters found, which differ by platform; {named}: each of them named).
      C("voiceprog", Cause::kFolderNameUnusable, What::kFolderNameUnusable)
          .Path("%;")
          .Shows(u8"LumoBlock 所在的文件夹名里有 {named}，下载程序无法使用，请把 LumoBlock "
                 u8"放到名字里没有这些字符的文件夹")
          .Logs("not built: the tool folder's name holds the characters {path}"),
      C("voiceprog", Cause::kDownloadProgramMissing, What::kHandOffNotStarted)
          .OfStep(Step::kNone, "asr-download.exe")
          .Status(u8"下载程序没有启动")
          .Shows(u8"无法启动下载程序 asr-download.exe，请检查 LumoBlock 文件夹")
          .Logs("asr-download.exe could not be started"),

      // ---- the console tools
      C("ch32hex", Cause::kCompileError, What::kFailed)
          .OfStep(Step::kCompile, gxx, 1, true)
          .Line(5, kUndefined)
          .Shows(u8"编译出错：请按下面的提示修改程序（第 5 行）。\n"
                 u8"wait_time 还没有定义：先定义它，或检查名字有没有写错。\n{report}")
          .Logs("failed: riscv-none-embed-g++ ended with status 1 (compile step), first error on "
                "line 5"),
      // The link runs after a failed compile and fails for want of its object: the compile's
      // end is the build's.
      C("ch32hex", Cause::kCompileHangs, What::kTimedOut)
          .OfStep(Step::kCompile, gxx)
          .Shows(u8"{report}程序 riscv-none-embed-g++ 运行超过 15 秒，已被停止。")
          .Logs("failed: riscv-none-embed-g++ ran past its limit of 15000 ms and was ended"),
      C("ch32hex", Cause::kCompilerCrashes, What::kCrashed, Where::kWindowsOnly)
          .OfStep(Step::kCompile, gxx, static_cast<int>(0xC0000005u))
          .Shows(u8"{report}程序 riscv-none-embed-g++ 崩溃了（错误代码 0xC0000005）。请再试一次；"
                 u8"如果还是这样，请把这个错误代码告诉老师。")
          .Logs("failed: riscv-none-embed-g++ crashed (0xC0000005) (compile step)"),
      C("ch32hex", Cause::kNoDesktop, What::kNoDesktop, Where::kLinuxOnly)
          .Path("{T}home/Desktop")
          .Shows(u8"找不到桌面文件夹 {path}，无法生成 main.hex")
          .Logs("not built: no desktop folder {path}"),
      C("ch32drive", Cause::kFontMissing, What::kFontMissing)
          .Path("ziku3.bin")
          .Shows(u8"找不到字库文件 ziku3.bin，汉字无法显示，没有编译。")
          .Logs("not built: the font file ziku3.bin is missing or cannot be read"),
      // The folder is told before anything runs; the tool starts from it all the same.
      C("ch32hex", Cause::kToolFolderTooLong, What::kToolFolderTooLong, Where::kWindowsOnly)
          .OfStep(Step::kNone, "", 245)
          .Path("{T}")
          .Shows(u8"LumoBlock 所在的文件夹路径有 245 个字符，超过了 207 个，无法编译，请把 "
                 u8"LumoBlock 放到路径较短的文件夹")
          .Logs("not built: the tool folder {path} is 245 characters long, more than the 207"),
      C("ch32drive", Cause::kCompilerMissing, What::kCannotStart)
          .OfStep(Step::kCompile, gxx)
          .Shows(u8"无法启动程序 riscv-none-embed-g++：找不到该程序或它无法运行。")
          .Logs("failed: riscv-none-embed-g++ could not be started"),
      // A directory where the image should be: it passes for a file, but cannot be filled up.
      C("ch32drive", Cause::kImageUnusable, What::kImageUnusable, Where::kLinuxOnly)
          .Path("{T}\\download.bin")
          .Shows(u8"无法打开 {path} 补足长度，没有复制到板子上。")
          .Logs("the image {path} cannot be opened or filled up"),
      // Wine keeps a drive letter of its configuration whatever becomes of its folder.
      C("ch32drive", Cause::kDriveGone, What::kDriveGone, Where::kLinuxOnly)
          .Path("F:\\")
          .Shows(u8"{path} 不见了")
          .Logs("the drive {path} is gone"),
      // An empty image is never handed to the ISP program, and is gone.
      C("ch57build", Cause::kImageShort, What::kImageIncomplete)
          .OfStep(Step::kConvert, "riscv-none-embed-objcopy")
          .Path("{T}\\ch57x\\download.bin")
          .Shows(u8"程序 riscv-none-embed-objcopy 生成的文件 {path} 不完整（只有 0 "
                 u8"字节），磁盘可能已满。")
          .Logs("failed: the image {path} that riscv-none-embed-objcopy left holds only 0 bytes"),
      C("ch57build", Cause::kIspMissing, What::kIspNotStarted)
          .Path("ch57x\\ch573_isp.exe")
          .Shows(u8"无法启动 {path}，请检查 LumoBlock 的 ch57x 文件夹")
          .Logs("the ISP program {path} could not be started"),
  };
}

// Replaces each occurrence in place, from left to right. from must not be empty: an empty string
// is found at every position, and the loop would not end.
void ReplaceAll(std::string* text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a value that contains from itself is not
  // expanded again. For "{path}{path}" and "F:\" the first match at 0 is replaced and the search
  // resumes at 3, where the second now begins.
  for (size_t at = text->find(from); at != std::string::npos; at = text->find(from, at + to.size()))
    text->replace(at, from.size(), to);
}

}  // namespace

// The reference stays valid until the program ends, and callers share the one table, so they adapt
// a copy, as EndingOf does with the path.
const std::vector<Case>& Cases() {
  // Built on the first call, and by one thread only even if several call at once; later calls
  // return the same rows.
  static const std::vector<Case> cases = Make();
  return cases;
}

// Gives the ending a tool would report for this row. The tool folder goes in exactly as passed,
// with no separator added: "{T}lumo\main.bin" needs a folder that ends in one, while
// "{T}\download.bin" brings its own.
ending::Ending EndingOf(const Case& c, const std::string& tool_folder, const std::string& report) {
  // Of supplies the starting values for this kind of ending. The assignments below are
  // unconditional, so a field that the row left alone overwrites Of's value with the Case default;
  // only limit_ms is kept, except for the two endings at the end.
  ending::Ending e = ending::Of(c.what);
  e.step = c.step;
  e.program = c.program;
  e.status = c.status;
  e.printed = c.printed;
  e.line = c.line;
  // The table is written in UTF-8, but the ending takes its hint in GBK. The report is handed on
  // below without conversion.
  e.hint = host::Utf8ToGbk(c.hint);
  // A copy, because the row is const and serves other calls with other folders.
  std::string path = c.path;
  ReplaceAll(&path, "{T}", tool_folder);
  // Converted after {T} is filled in, so that the folder and the rest of the path go through the
  // same conversion.
  e.path = host::NativePath(path);
  e.port = c.port;
  e.group = c.group;
  e.report = report;
  // 15000 ms is the 15 seconds that the kCompileHangs row's message states, so the two change
  // together.
  if (c.what == ending::What::kTimedOut) e.limit_ms = 15000;
  // Despite its name the field carries a count of characters here: 207 is the limit in that row's
  // message, beside the length of 245 held in status.
  if (c.what == ending::What::kToolFolderTooLong) e.limit_ms = 207;
  return e;
}

// Fills in a text from the table; a placeholder that does not occur is simply skipped, so a caller
// can pass all the values for any row. {T} is left as it stands, so path must already be the
// expanded one.
std::string Expand(const std::string& text, const std::string& path, const std::string& report,
                   const std::string& ports, size_t longest_path) {
  std::string out = text;
  std::string named;  // each of the path's characters, joined as the tools name them
  // "%;" becomes "% 或 ;", a single character stands alone, and an empty path gives an empty
  // string. The loop goes byte by byte, so it suits only single-byte characters. For an ordinary
  // path the result is built too, but has no effect unless the text holds {named}.
  for (char c : path) named += (named.empty() ? "" : u8" 或 ") + std::string(1, c);
  // Later replacements also search what earlier ones put in: a path that held "{ports}" would have
  // it filled in below.
  ReplaceAll(&out, "{path}", path);
  ReplaceAll(&out, "{named}", named);
  // Only the message for a program path that is too long uses {limit}; the number comes from the
  // caller, so the table does not fix it.
  ReplaceAll(&out, "{limit}", std::to_string(longest_path));
  // The texts place {ports} directly after their last character, so a port list that is to start
  // on a new line has to bring its own line break.
  ReplaceAll(&out, "{ports}", ports);
  // Goes last, so that braces in a compiler's report are not taken for one of the other
  // placeholders. In the crash and time-out texts more words follow at once, so the report must
  // end its own last line.
  ReplaceAll(&out, "{report}", report);
  return out;
}

}  // namespace endings
