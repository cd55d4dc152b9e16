/*
 * Sets up the tool folders in which the end-to-end tests run the programs, runs them there and
 * reads back what they left. The constructors copy recorder programs to the paths of the compilers
 * and download programs, and the run methods hand over the scratch paths that RunEnvironment puts
 * together. Records and Boxes then read the logs, while Expected, RecorderText and PortHelp work
 * out the text to compare them with. Most state lies on disk, so order counts: mounts, code page
 * and port links before a run, logs after it. Under Wine, ports and desktop belong to the prefix,
 * which outlives a single folder.
 */
#include "tool_folders.h"

#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/command_line.h"
#include "platform/host.h"
#include "tests/support/expected_lines.h"
#include "tool_lines.h"

namespace fs = std::filesystem;

namespace e2e {

namespace {

// The COM ports of Wine's SERIALCOMM key, by number; read once, as they change only with the
// machine's serial devices.
const std::vector<int>& WineSerialComm() {
  static const std::vector<int> ports = [] {
    // The exit status is not looked at: a query that fails and prints no REG_SZ line gives an
    // empty list, which PortHelp turns into its "no ports" text.
    const Outcome query =
        Run({"sh", "-c", "wine reg query 'HKLM\\HARDWARE\\DEVICEMAP\\SERIALCOMM' 2>/dev/null"},
            fs::temp_directory_path());
    std::vector<int> found;
    std::istringstream lines(WithoutCarriageReturns(query.output));
    std::string line;
    while (std::getline(lines, line)) {
      // A value line holds the name, the type and the data, so the port is the last COM and must
      // stand after REG_SZ: "\Device\Serial0 REG_SZ COM12" gives 12. A COM found only in the
      // value's name comes before the type and is skipped.
      const size_t type = line.find("REG_SZ");
      const size_t com = line.rfind("COM");
      if (type == std::string::npos || com == std::string::npos || com < type) continue;
      found.push_back(std::stoi(line.substr(com + 3)));
    }
    std::sort(found.begin(), found.end());
    return found;
  }();
  return ports;
}

// A folder of locales with zh_TW.UTF-8, made once for the build (the system need not have it).
// Test programs side by side may both find it missing: each makes it under a name of its own
// and renames it into place, so that none sees a locale half made.
fs::path TraditionalChineseLocales() {
  static const fs::path folder = [] {
    const fs::path locales = BuildFolder(Platform::kLinux).parent_path() / "locales";
    const fs::path locale = locales / "zh_TW.UTF-8";
    // The check is for a file inside the locale. The folder gets its final name only by the rename
    // below, when localedef is done, so finding the file means that the locale is whole.
    if (!fs::exists(locale / "LC_CTYPE")) {
      fs::create_directories(locales);
      // The process id keeps programs that run side by side apart, and the same parent folder
      // keeps the rename within one file system.
      const fs::path made_here = locales / ("zh_TW.UTF-8." + std::to_string(getpid()));
      const Outcome made =
          Run({"localedef", "-i", "zh_TW", "-f", "UTF-8", made_here.string()}, locales);
      if (made.status != 0) throw std::runtime_error("localedef zh_TW.UTF-8: " + made.output);
      std::error_code taken;  // another program's is there already: the same locale
      // Renaming onto a folder that has files in it fails, which is how a lost race shows. The
      // private copy is then removed; after a rename that worked there is nothing left under that
      // name and the removal does nothing.
      fs::rename(made_here, locale, taken);
      fs::remove_all(made_here, taken);
    }
    return locales;
  }();
  return folder;
}

}  // namespace

const char* Name(CodePage code_page) {
  switch (code_page) {
    case CodePage::k936:
      return "cp936";
    case CodePage::k1252:
      return "cp1252";
    case CodePage::k950:
      return "cp950";
    case CodePage::k65001:
      return "cp65001";
  }
  return "";
}

// The names are indexed by the enumerator's value, so their order must follow the declaration of
// CodePage. Text that the code page cannot hold throws, so a test cannot go on with a damaged
// name.
std::string InCodePage(CodePage code_page, const std::string& utf8) {
  const char* const names[] = {"CP936", "CP1252", "BIG5", "UTF-8"};
  iconv_t cd = iconv_open(names[static_cast<int>(code_page)], "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no iconv for the code page");
  // Twice the input and a little more is ample for these encodings. 你好 is 6 bytes of UTF-8, so the
  // buffer has 20; CP936 writes 4, out_left ends at 16, and the resize below keeps 20 - 16 = 4.
  std::string out(utf8.size() * 2 + 8, '\0');
  char* in = const_cast<char*>(utf8.data());
  char* to = &out[0];
  size_t in_left = utf8.size(), out_left = out.size();
  const size_t done = iconv(cd, &in, &in_left, &to, &out_left);
  // Closed before the result is checked, so that the throw does not leak the descriptor.
  iconv_close(cd);
  if (done == static_cast<size_t>(-1))
    throw std::runtime_error(std::string("not in ") + Name(code_page) + ": " + utf8);
  out.resize(out.size() - out_left);
  return out;
}

// Takes the first folder under users that is not Public. The iteration order is unspecified, so
// the answer is definite only while the prefix has a single user.
fs::path WineUser() {
  const char* prefix = std::getenv("WINEPREFIX");
  if (!prefix) throw std::runtime_error("WINEPREFIX is not set");
  for (const auto& entry : fs::directory_iterator(fs::path(prefix) / "drive_c/users"))
    if (entry.path().filename() != "Public") return entry.path();
  throw std::runtime_error("no Wine user folder");
}

ConsoleFolder::ConsoleFolder(Platform platform, const std::string& name, bool toolchain)
    : folder_(platform, name) {
  if (toolchain) {
    InstallRecorder("lumo-asr/RISCV-GCC/bin/riscv-none-embed-g++");
    InstallRecorder("lumo-asr/RISCV-GCC/bin/riscv-none-embed-objcopy");
  }
  fs::create_directories(path() / "ch32v103/out");
  // Linux finds "ch573_isp.exe" also without its ending.
  InstallRecorder("ch57x/ch573_isp");
  fs::create_directories(Desktop());
  // An empty table, so that LUMO_MOUNTS names an existing file even when a test sets no mounts.
  SetMounts("");
}

void ConsoleFolder::InstallRecorder(const std::string& relative) const {
  const bool windows = platform() == Platform::kWindows;
  const fs::path recorder =
      BuildFolder(platform()) / "tests/recorder" / (windows ? "recorder.exe" : "recorder");
  if (!fs::exists(recorder)) throw std::runtime_error("no recorder at " + recorder.string());
  // The ending is appended, not exchanged: on Linux "asr-mcu/makebin.bat" keeps its name and is
  // itself the recorder. A file already at the target is overwritten.
  const fs::path target = path() / (relative + (windows ? ".exe" : ""));
  fs::create_directories(target.parent_path());
  fs::copy_file(recorder, target, fs::copy_options::overwrite_existing);
}

void ConsoleFolder::SetMounts(const std::string& table) const {
  // The stream is a temporary, so the file is written and closed by the end of the statement,
  // before any program can read it.
  std::ofstream(folder_.scratch() / "mounts", std::ios::binary | std::ios::trunc) << table;
}

// The log paths are turned into the platform's own form, while the mounts, sysfs and device paths
// stay host paths on both platforms. The caller's settings are appended after the folder's own.
Environment ConsoleFolder::RunEnvironment(const std::string& plan, const Environment& extra) const {
  const fs::path s = folder_.scratch();
  Environment environment = {
      "RECORDER_LOG=" + PlatformPath(platform(), s / "recorder.log"),
      "RECORDER_PLAN=" + plan,
      "LUMO_MSGBOX_LOG=" + PlatformPath(platform(), s / "boxes.log"),
      "LUMO_MOUNTS=" + (s / "mounts").string(),
      "LUMO_SYSFS=" + (s / "sys").string(),
      "LUMO_DEV=" + DevFolder().string(),
  };
  if (platform() == Platform::kWindows) {
    // Wine takes the system's ANSI code page from the locale's name, and the encoding of Unix
    // file names from the locale itself, which must exist for a folder name beyond ASCII:
    // zh_CN (made by scripts/setup) gives 936 (65001 comes from the programs' manifests),
    // C.UTF-8 1252, and zh_TW 950 from a locale of the build's own (LOCPATH).
    if (code_page_ == CodePage::k1252) {
      environment.push_back("LC_ALL=C.UTF-8");
    } else if (code_page_ == CodePage::k950) {
      environment.push_back("LOCPATH=" + TraditionalChineseLocales().string());
      environment.push_back("LC_ALL=zh_TW.UTF-8");
    } else {
      // Serves both k936 and k65001; for the latter, SetCodePage has changed the programs
      // themselves.
      environment.push_back("LC_ALL=zh_CN.UTF-8");
    }
  } else {
    // Keeps the programs out of the real home folder, and must agree with the home that Desktop
    // and DesktopView use.
    environment.push_back("HOME=" + (s / "home").string());
    environment.push_back("XDG_CONFIG_HOME=" + (s / "home/.config").string());
  }
  environment.insert(environment.end(), extra.begin(), extra.end());
  return environment;
}

// For most code pages this only picks the locale of later runs. k65001 also rewrites the program
// files in this folder, and a later call with another code page does not undo that.
void ConsoleFolder::SetCodePage(CodePage code_page) {
  code_page_ = code_page;
  if (code_page != CodePage::k65001 || platform() != Platform::kWindows) return;
  // The programs of the dist folder, not the recorders put beside them.
  for (const auto& entry : fs::directory_iterator(DistFolder(platform())))
    if (entry.path().extension() == ".exe") AskForUtf8CodePage(path() / entry.path().filename());
}

Outcome ConsoleFolder::RunTool(const std::string& tool, const std::string& plan,
                               const Environment& extra,
                               const std::vector<std::string>& args) const {
  return folder_.RunProgram(tool, args, std::chrono::seconds(60), RunEnvironment(plan, extra));
}

Outcome ConsoleFolder::RunToolInTerminal(const std::string& tool, const std::string& plan,
                                         const Environment& extra, const std::string& typed,
                                         const std::function<bool()>& typing_time) const {
  return RunInTerminal({(path() / tool).string()}, path(), std::chrono::seconds(60),
                       RunEnvironment(plan, extra), typed, typing_time);
}

Outcome ConsoleFolder::RunScript(const std::string& script, const std::string& plan,
                                 const Environment& extra) const {
  return Run({"sh", "-c", script}, path(), std::chrono::seconds(60), RunEnvironment(plan, extra));
}

// Each line is one recorded call with five fields parted by tabs; fields missing at the end of a
// line stay empty. ClearBoxes does not touch this log.
std::vector<Record> ConsoleFolder::Records() const {
  std::vector<Record> records;
  std::istringstream lines(ReadBytes(folder_.scratch() / "recorder.log"));
  std::string line;
  while (std::getline(lines, line)) {
    Record r;
    std::istringstream fields(line);
    std::getline(fields, r.step, '\t');
    std::getline(fields, r.folder, '\t');
    std::getline(fields, r.command, '\t');
    std::getline(fields, r.extra, '\t');
    std::getline(fields, r.variable, '\t');
    records.push_back(r);
  }
  return records;
}

std::string ConsoleFolder::Boxes() const { return ReadBytes(folder_.scratch() / "boxes.log"); }

void ConsoleFolder::ClearBoxes() const {
  std::error_code ignored;
  fs::remove(folder_.scratch() / "boxes.log", ignored);
}

std::string ConsoleFolder::ToolView() const {
  return PlatformPath(platform(), path()) + (platform() == Platform::kWindows ? "\\" : "/");
}

// The desktop as the program under test names it, for expected command lines; Desktop gives the
// host path to the same place, for the test's own file access.
std::string ConsoleFolder::DesktopView() const {
  if (platform() == Platform::kLinux) return (folder_.scratch() / "home/Desktop").string();
  return "C:\\users\\" + WineUser().filename().string() + "\\Desktop";
}

fs::path ConsoleFolder::Desktop() const {
  if (platform() == Platform::kLinux) return folder_.scratch() / "home/Desktop";
  const fs::path link = WineUser() / "Desktop";
  // In a Wine prefix the desktop may be a link to a host folder; the link's target is returned as
  // it is written, not resolved further.
  return fs::is_symlink(link) ? fs::read_symlink(link) : link;
}

// On Linux, "{T}bin\x.exe" -o out\a.hex with the tool folder /t/ becomes /t/bin/x, -o and
// out/a.hex, joined by the byte 0x1F. That separator keeps an argument with spaces distinct from
// two arguments.
std::string ConsoleFolder::Expected(const std::string& line) const {
  const std::string full = expected::Fill(line, {{"{T}", ToolView()}, {"{D}", DesktopView()}});
  if (platform() == Platform::kWindows) return full;
  // Linux: the arguments as the Windows rules split the line, with slashes for backslashes; the
  // program is started by the name of the file found, and the recorders have no ".exe".
  std::string joined;
  for (std::string arg : SplitCommandLine(full)) {
    for (char& c : arg)
      if (c == '\\') c = '/';
    // Nothing joined yet means that this is the program's name; an .exe ending in a later argument
    // stays.
    if (joined.empty() && arg.size() > 4 && arg.compare(arg.size() - 4, 4, ".exe") == 0)
      arg.resize(arg.size() - 4);
    if (!joined.empty()) joined += '\x1f';
    joined += arg;
  }
  return joined;
}

// Only ".exe: " is shortened, the form in which a recorder names itself: "sdcc.exe: error" becomes
// "sdcc: error". The tool's own sentence "程序 sdcc.exe 出错退出" has no colon there and keeps its
// ending on Linux too.
std::string RecorderText(Platform platform, std::string text) {
  if (platform == Platform::kWindows) return text;
  for (size_t at = text.find(".exe: "); at != std::string::npos; at = text.find(".exe: ", at))
    text.erase(at, 4);
  return text;
}

StcFolder::StcFolder(Platform platform, const std::string& name, bool sdcc)
    : ConsoleFolder(platform, name, /*toolchain=*/false) {
  if (sdcc) {
    InstallRecorder("lumo/SDCC/bin/sdcc");
    InstallRecorder("lumo/SDCC/bin/makebin");
  }
  fs::create_directories(path() / "lumo/out");
  fs::create_directories(path() / "ports");
  // PortLink also removes an earlier link, without which create_symlink would fail. The new link
  // dangles on purpose: COM3 is configured but leads to no device.
  const fs::path port = PortLink(3);
  fs::create_symlink("/nonexistent/port", port);
}

// Builds the port list that the message should end with. The "\\n" is a backslash and an n, since
// the box log keeps a box on one line.
std::string ConsoleFolder::PortHelp() const {
  std::vector<std::pair<int, std::string>> lines;  // port number, line
  if (platform() == Platform::kWindows) {
    for (int n : WineSerialComm()) lines.push_back({n, "COM" + std::to_string(n)});
  } else if (fs::is_directory(path() / "ports")) {
    for (const auto& entry : fs::directory_iterator(path() / "ports")) {
      const std::string name = entry.path().filename().string();
      std::error_code gone;
      // fs::exists follows the link, so a dangling one such as the COM3 of the constructors is
      // left out. Other names starting with COM must go on with a number, or stoi throws.
      if (name.rfind("COM", 0) != 0 || !fs::exists(entry.path(), gone)) continue;
      lines.push_back(
          {std::stoi(name.substr(3)), name + "  " + fs::read_symlink(entry.path()).string()});
    }
  }
  // Sorted by number first, so COM5 comes before COM12, which sorting by name would turn round.
  std::sort(lines.begin(), lines.end());
  if (lines.empty()) return u8"\\n没有找到任何串口";
  std::string help = u8"\\n这台电脑的串口：";
  for (const auto& line : lines) help += "\\n" + line.second;
  return help;
}

// Not a plain getter: whatever stands at the port's path is deleted so that the caller can put a
// new link there. Asking again for a port in use therefore unplugs it. Under Wine the link is in
// the prefix, not in this folder.
fs::path ConsoleFolder::PortLink(int n) const {
  fs::path link;
  if (platform() == Platform::kLinux) {
    link = path() / "ports" / ("COM" + std::to_string(n));
  } else {
    const char* prefix = std::getenv("WINEPREFIX");
    if (!prefix) throw std::runtime_error("WINEPREFIX is not set");
    link = fs::path(prefix) / "dosdevices" / ("com" + std::to_string(n));
  }
  std::error_code ignored;
  fs::remove(link, ignored);
  return link;
}

namespace {
const char kVoiceOutput[] =
    "asr-mcu/ASR_MCU_SDK/projects/sample_gpio/project_file/eclipse/pr_output/";
}  // namespace

VoiceFolder::VoiceFolder(Platform platform, const std::string& name, Parts parts)
    : ConsoleFolder(platform, name, parts.toolchain) {
  fs::create_directories(path() / "asr-mcu/user_code");
  fs::create_directories(path() / kVoiceOutput / "src");
  if (parts.batch_file) {
    if (platform == Platform::kWindows) {
      // The batch file runs in the console that the shell gives it; the recorder it calls
      // logs the batch file's current folder.
      folder().Write("asr-mcu/makebin.bat", "@\"%~dp0merge.exe\" %*\r\n");
      // Lands as merge.exe beside the batch file, where %~dp0 looks for it; %* hands on the
      // arguments.
      InstallRecorder("asr-mcu/merge");
    } else {
      InstallRecorder("asr-mcu/makebin.bat");
    }
  }
  if (parts.download_program) InstallRecorder("asr-download");
  fs::create_directories(path() / "ports");
  fs::create_symlink("/nonexistent/port", PortLink(3));
}

Outcome VoiceFolder::Run(const std::string& plan, const std::vector<std::string>& args,
                         const Environment& extra) const {
  Environment environment = {"RECORDER_ENV=PATH"};
  environment.insert(environment.end(), extra.begin(), extra.end());
  return RunTool("voiceprog", plan, environment, args);
}

std::string VoiceFolder::BuildView() const {
  // ToolView ends in a separator and kVoiceOutput in a slash, so the result can be put straight
  // before a file name.
  std::string view = ToolView() + kVoiceOutput;
  if (platform() == Platform::kWindows)
    for (char& c : view)
      if (c == '/') c = '\\';
  return view;
}

std::vector<std::string> Steps(const std::vector<Record>& records) {
  std::vector<std::string> steps;
  for (const Record& r : records) steps.push_back(r.step);
  return steps;
}

std::string ConsoleBytes(Platform platform, const std::string& utf8) {
  return platform == Platform::kWindows ? host::Utf8ToGbk(utf8) : utf8;
}

// Edits the manifest inside the program file without changing its length, so that everything after
// it stays at its offset. The room comes from the manifest's first comment, which is dropped; a
// second call on the same program needs another comment to drop.
void AskForUtf8CodePage(const fs::path& program) {
  std::string bytes = ReadBytes(program);
  const size_t begin = bytes.find("<?xml");
  const std::string root_end = "</assembly>";
  const size_t end = bytes.find(root_end, begin);
  if (begin == std::string::npos || end == std::string::npos)
    throw std::runtime_error("no manifest in " + program.string());
  std::string manifest = bytes.substr(begin, end + root_end.size() - begin);
  const size_t comment = manifest.find("<!--");
  const size_t settings = manifest.find("</windowsSettings>");
  if (comment == std::string::npos || settings == std::string::npos)
    throw std::runtime_error("an unexpected manifest in " + program.string());
  // Inserted before the erase, while both positions still hold. This relies on the comment
  // standing before the closing windowsSettings tag, as the insertion would otherwise shift it.
  manifest.insert(settings,
                  "<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/"
                  "WindowsSettings\">UTF-8</activeCodePage>\n    ");
  manifest.erase(comment, manifest.find("-->", comment) + 3 - comment);
  const size_t length = end + root_end.size() - begin;
  // The new element with its line break and indent takes 105 bytes, so the dropped comment must be
  // at least that long; what is left over becomes spaces.
  if (manifest.size() > length) throw std::runtime_error("no room in the manifest");
  // White space after the root element is still a well-formed document.
  manifest.append(length - manifest.size(), ' ');
  bytes.replace(begin, length, manifest);
  WriteBytes(program, bytes);
}

// Reads the first array written as name[...] = {0xC4, 0xE3}, here giving the two bytes C4 E3. Each
// value needs exactly two hex digits, as the scan moves on four characters from "0x". A name that
// is not found gives an empty string.
std::string GlyphArray(const std::string& program, const std::string& name) {
  const size_t at = program.find(name + "[");
  if (at == std::string::npos) return std::string();
  std::string bytes;
  size_t p = program.find('{', at) + 1;
  const size_t close = program.find('}', p);
  while (p < close) {
    const size_t hex = program.find("0x", p);
    if (hex == std::string::npos || hex > close) break;
    bytes += static_cast<char>(std::stoul(program.substr(hex + 2, 2), nullptr, 16));
    p = hex + 4;
  }
  return bytes;
}

std::string BoxLine(const std::string& title, const std::string& text) {
  return title + "\t" + text + "\n";
}

// The bytes go 1, 8, 15 and so on, wrapping from 253 at i = 36 to 4 at i = 37. As 7 is odd, the
// pattern repeats only after 256 bytes, so a block shifted or cut within that span shows up in a
// comparison.
std::string RecorderBytes(long n) {
  std::string bytes;
  for (long i = 0; i < n; ++i) bytes += static_cast<char>((i * 7 + 1) & 0xFF);
  return bytes;
}

std::string WindowCheck() {
  return PlatformPath(Platform::kWindows,
                      BuildFolder(Platform::kWindows) / "tests/wincheck/window_check.exe");
}

}  // namespace e2e
