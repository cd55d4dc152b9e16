// Tool folders made ready for one tool, with recorder stand-ins (tests/recorder) for the
// programs the tool starts, and what the runs leave: the recorders' log and the message boxes.
#ifndef LUMO_TESTS_E2E_TOOL_FOLDERS_H_
#define LUMO_TESTS_E2E_TOOL_FOLDERS_H_

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {

// The ANSI code page of the Windows that a folder's Windows programs run on: a Chinese Windows
// (936, every run unless a test asks otherwise), an English one (1252), a Traditional Chinese
// one (950), and a Chinese Windows 10/11 with the UTF-8 option (65001). Linux runs ignore it.
enum class CodePage { k936, k1252, k950, k65001 };
const char* Name(CodePage code_page);
// UTF-8 text in the code page, as that system's programs write it (what a compiler prints, a
// path that the system gives). The text must be one the code page can hold.
std::string InCodePage(CodePage code_page, const std::string& utf8);

// One start of a recorder.
struct Record {
  std::string step;      // compile, link, convert, isp, merge, download
  std::string folder;    // its current folder, as the platform names it
  std::string command;   // GetCommandLineA() on Windows, the arguments joined by 0x1F on Linux
  std::string extra;     // isp: the size of ch57x\download.bin it found; download: the
                         // firmware's size and the port's state
  std::string variable;  // the variable named by RECORDER_ENV, when a run set it
};

// A tool folder for the console tools: recorders for the RISC-V toolchain (unless told
// otherwise) and the ISP program, an empty mount table, the desktop. Every run logs its
// message boxes instead of showing them (LUMO_MSGBOX_LOG), and the Windows programs run as on
// a Chinese Windows unless the folder is set to another code page.
class ConsoleFolder {
 public:
  ConsoleFolder(Platform platform, const std::string& name = "tools", bool toolchain = true);

  // The Windows programs of later runs see the code page: Wine's locale gives 1252 and 950
  // (LC_ALL); for 65001 the manifests of the folder's own programs ask for the UTF-8 code page
  // (activeCodePage, which Wine honours as Windows 10 1903 and later do), in a Chinese locale,
  // so that the recorders they start see 936.
  void SetCodePage(CodePage code_page);
  CodePage code_page() const { return code_page_; }

  // Runs the tool with the plan for the recorders (see tests/recorder/recorder.cc); the
  // variables of extra come last and so win.
  Outcome RunTool(const std::string& tool, const std::string& plan = "",
                  const Environment& extra = {}, const std::vector<std::string>& args = {}) const;
  // RunTool of a Linux tool from a terminal window (RunInTerminal): typed goes in once
  // typing_time() says so.
  Outcome RunToolInTerminal(const std::string& tool, const std::string& plan = "",
                            const Environment& extra = {}, const std::string& typed = "",
                            const std::function<bool()>& typing_time = nullptr) const;
  // Runs the shell script in the tool folder with the environment of RunTool (a script that
  // starts a Windows tool beside a helper program).
  Outcome RunScript(const std::string& script, const std::string& plan = "",
                    const Environment& extra = {}) const;

  // A recorder at the path (relative, without the ".exe" that Windows programs get).
  void InstallRecorder(const std::string& relative) const;

  std::vector<Record> Records() const;
  // The message boxes the runs logged, one BoxLine each; ClearBoxes forgets them.
  std::string Boxes() const;
  void ClearBoxes() const;

  // The tool folder and the desktop as the tools see them (with the trailing separator for
  // the tool folder, without for the desktop).
  std::string ToolView() const;
  std::string DesktopView() const;
  // The desktop folder on this machine.
  std::filesystem::path Desktop() const;

  // A line of tool_lines.h with {T} and {D} filled for this folder, in the form the recorder
  // logs it on this platform.
  std::string Expected(const std::string& line) const;

  // An empty mount table for the Linux drive lookup unless a test gives one.
  void SetMounts(const std::string& table) const;

  // Where port n must lead: the tool folder's ports/COM<n> on Linux, the prefix's
  // dosdevices/com<n> under Wine. Any link there is removed.
  std::filesystem::path PortLink(int n) const;

  // The port help that the window tools put after a port message, as the box log holds it,
  // while the folder's /dev stand-in (LUMO_DEV, on Linux) is empty. Linux: the ports/ links
  // that lead to a device, with their targets. Wine: the ports of its SERIALCOMM key (those
  // it made for the machine's /dev/ttyS* and the like), without names; Wine lists no device
  // with the COM-port interface, and the dosdevices links that the tests make are not there.
  std::string PortHelp() const;
  // The /dev stand-in of the Linux runs; the folder does not exist until a test makes it.
  std::filesystem::path DevFolder() const { return folder_.scratch() / "dev"; }

  const ToolFolder& folder() const { return folder_; }
  Platform platform() const { return folder_.platform(); }
  const std::filesystem::path& path() const { return folder_.path(); }

 private:
  Environment RunEnvironment(const std::string& plan, const Environment& extra) const;

  ToolFolder folder_;
  CodePage code_page_ = CodePage::k936;
};

// A tool folder for stcprog with recorders for sdcc and makebin (unless told otherwise); port
// COM3 leads nowhere until a test gives it a device.
class StcFolder : public ConsoleFolder {
 public:
  explicit StcFolder(Platform platform, const std::string& name = "tools", bool sdcc = true);
  Outcome Run(const std::string& plan, const std::vector<std::string>& args = {"COM3"},
              const Environment& extra = {}) const {
    return RunTool("stcprog", plan, extra, args);
  }
};

// A tool folder for voiceprog: recorders for the RISC-V toolchain (unless told otherwise), for
// the module's batch file and for its download program, the SDK's build folder, and port
// COM3 leading nowhere until a test gives it a device. The recorders also log the search
// path they see.
class VoiceFolder : public ConsoleFolder {
 public:
  struct Parts {
    bool toolchain = true;
    bool batch_file = true;
    bool download_program = true;
  };
  VoiceFolder(Platform platform, const std::string& name, Parts parts);
  explicit VoiceFolder(Platform platform, const std::string& name = "tools")
      : VoiceFolder(platform, name, Parts()) {}
  Outcome Run(const std::string& plan, const std::vector<std::string>& args = {"COM3"},
              const Environment& extra = {}) const;
  // The build folder as the tools name it (from the tool folder, ending in a separator).
  std::string BuildView() const;
};

// The steps of the records, in order.
std::vector<std::string> Steps(const std::vector<Record>& records);

// Console text as the platform's tools write it to a pipe: UTF-8 on Linux, GBK on Windows.
std::string ConsoleBytes(Platform platform, const std::string& utf8);

// The Windows program with the UTF-8 code page asked for in its manifest, in place: the
// manifest's own bytes rewritten to the same length (its opening comment gives the room).
void AskForUtf8CodePage(const std::filesystem::path& program);

// The bytes of the glyph array "name[...]={0x..,...}" of a prepared program; empty when the
// program has none.
std::string GlyphArray(const std::string& program, const std::string& name);

// A message box as the log holds it: the title, a tab, the text (its line ends written as
// \n), a line end.
std::string BoxLine(const std::string& title, const std::string& text);
// A recorder's message as the platform's run shows it: a recorder names itself by the name it
// was started by, which on Linux is the file found, without the ".exe" of the command line
// ("sdcc.exe: error: ..." becomes "sdcc: error: ..."). The tools' own texts are unchanged.
std::string RecorderText(Platform platform, std::string text);

// The bytes a recorder writes as an output of n bytes.
std::string RecorderBytes(long n);

// Wine's user folder (drive_c/users/<user>) of the prefix that scripts/test runs.
std::filesystem::path WineUser();

// The Windows helper of tests/wincheck that looks at windows and holds files, as Wine's
// programs name it.
std::string WindowCheck();

}  // namespace e2e

#endif  // LUMO_TESTS_E2E_TOOL_FOLDERS_H_
