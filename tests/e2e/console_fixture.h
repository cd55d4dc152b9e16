// A tool folder for the console tools with recorder stand-ins for the toolchain and the ISP
// program, and the expected command lines as the tools' tables give them.
#ifndef LUMO_TESTS_E2E_CONSOLE_FIXTURE_H_
#define LUMO_TESTS_E2E_CONSOLE_FIXTURE_H_

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"

namespace e2e {

// One start of a recorder.
struct Record {
  std::string step;      // compile, link, convert, isp
  std::string folder;    // its current folder, as the platform names it
  std::string command;   // GetCommandLineA() on Windows, the arguments joined by 0x1F on Linux
  std::string extra;     // isp: the size of ch57x\download.bin it found; download: the
                         // firmware's size and the port's state
  std::string variable;  // the variable named by RECORDER_ENV, when a run set it
};

class ConsoleFolder {
 public:
  // With recorders in the toolchain folder unless told otherwise.
  ConsoleFolder(Platform platform, const std::string& name = "tools", bool toolchain = true);

  // Runs the tool with the plan for the recorders (see tests/recorder/recorder.cc).
  Outcome RunTool(const std::string& tool, const std::string& plan = "",
                  const Environment& extra = {}, const std::vector<std::string>& args = {}) const;

  // A recorder at the path (relative, without the ".exe" that Windows programs get).
  void InstallRecorder(const std::string& relative) const;

  std::vector<Record> Records() const;
  // The message boxes the run logged, as "title\ttext" lines.
  std::string Boxes() const;

  // The tool folder and the desktop as the tools see them (with the trailing separator for
  // the tool folder, without for the desktop).
  std::string ToolView() const;
  std::string DesktopView() const;
  // The desktop folder on this machine.
  std::filesystem::path Desktop() const;

  // The line the tools' tables give, with {T} for the tool folder and {D} for the desktop,
  // in the form the recorder logs it on this platform.
  std::string Expected(const std::string& line) const;

  // An empty mount table for the Linux drive lookup unless a test gives one.
  void SetMounts(const std::string& table) const;

  // Where port n must lead: the tool folder's ports/COM<n> on Linux, the prefix's
  // dosdevices/com<n> under Wine. Any link there is removed.
  std::filesystem::path PortLink(int n) const;

  const ToolFolder& folder() const { return folder_; }
  Platform platform() const { return folder_.platform(); }
  const std::filesystem::path& path() const { return folder_.path(); }

 private:
  ToolFolder folder_;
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

// A serial port that exists: a pseudo-terminal whose device the link names, for as long as
// the object lives. Hold() keeps it the way another program that has the port open does.
class PseudoPort {
 public:
  explicit PseudoPort(const std::filesystem::path& link);
  ~PseudoPort();
  PseudoPort(const PseudoPort&) = delete;
  PseudoPort& operator=(const PseudoPort&) = delete;
  void Hold();

 private:
  int master_ = -1;
  int held_ = -1;
  std::string device_;
};

// Under Wine: exactly these drives, by letter, as removable (floppy) drives, each a link to
// its folder. The wineserver is restarted so that Wine lists them.
void SetWineRemovableDrives(const std::vector<std::pair<char, std::filesystem::path>>& drives);

// The steps of the records, in order.
std::vector<std::string> Steps(const std::vector<Record>& records);

// Console text as the platform's tools write it: UTF-8 on Linux, GBK on Windows.
std::string ConsoleBytes(Platform platform, const std::string& utf8);

// The bytes of the glyph array "name[...]={0x..,...}" of a prepared program; empty when the
// program has none.
std::string GlyphArray(const std::string& program, const std::string& name);

// Lines of the tools' tables.
std::string Ch32Compile();
std::string Ch32Link(bool serial, bool rtos, bool drive);
std::string Ch57Compile();
std::string Ch57Link(bool ble);

}  // namespace e2e

#endif  // LUMO_TESTS_E2E_CONSOLE_FIXTURE_H_
