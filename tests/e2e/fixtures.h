// The end-to-end tests' fixtures in one include: running programs (harness.h), the pupils'
// programs (programs.h), the tools' command lines (tool_lines.h), tool folders with recorders
// and their logs (tool_folders.h), and ports, the simulated board and removable drives
// (devices.h).
#ifndef LUMO_TESTS_E2E_FIXTURES_H_
#define LUMO_TESTS_E2E_FIXTURES_H_

#include "devices.h"
#include "harness.h"
#include "programs.h"
#include "tool_folders.h"
#include "tool_lines.h"

namespace e2e {

// The lead lines before a compiler's or linker's own messages that name no line of the pupil's
// program, as the recorders' planned failures are (the line end after them is the test's).
inline constexpr char kCompileLead[] = u8"编译出错：请按下面的提示修改程序。";
inline constexpr char kLinkLead[] = u8"链接出错：请按下面的提示修改程序。";

// The line after a port message that says this PC has no such port now (port 3), and that
// another program holds it: as the message-box log writes them, the line end as \n.
inline constexpr char kNoCom3Note[] = u8"\\n（这台电脑现在没有 COM3）";
inline constexpr char kCom3TakenNote[] = u8"\\n（COM3 正被其它程序使用，请关掉它）";

}  // namespace e2e

#endif  // LUMO_TESTS_E2E_FIXTURES_H_
