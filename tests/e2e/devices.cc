#include "devices.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace fs = std::filesystem;

namespace e2e {

PseudoPort::PseudoPort(const fs::path& link) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
    throw std::runtime_error("no pseudo-terminal");
  device_ = ptsname(master_);
  fs::create_symlink(device_, link);
}

PseudoPort::~PseudoPort() {
  if (held_ >= 0) close(held_);
  if (master_ >= 0) close(master_);
}

// As the tools' own Linux port does: an exclusive lock and exclusive mode on the terminal.
void PseudoPort::Hold() {
  held_ = open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (held_ < 0 || flock(held_, LOCK_EX | LOCK_NB) != 0 || ioctl(held_, TIOCEXCL) != 0)
    throw std::runtime_error("cannot hold " + device_);
}

std::vector<std::string> SimulatedBoard::Arguments(const ConsoleFolder& tools,
                                                   const std::vector<std::string>& options) {
  const fs::path s = tools.folder().scratch();
  std::vector<std::string> argv = {(BuildFolder(Platform::kLinux) / "sim/stc8sim").string(),
                                   "--link",
                                   tools.PortLink(3).string(),
                                   "--flash",
                                   (s / "flash.bin").string(),
                                   "--log",
                                   (s / "board.log").string()};
  argv.insert(argv.end(), options.begin(), options.end());
  return argv;
}

SimulatedBoard::SimulatedBoard(const ConsoleFolder& tools, const std::vector<std::string>& options)
    : flash_(tools.folder().scratch() / "flash.bin"),
      process_(Arguments(tools, options), tools.folder().scratch(),
               tools.folder().scratch() / "board.out") {
  ready_ = process_.WaitForOutput("ready", std::chrono::seconds(5));
}

namespace {

// Under Wine: exactly these drives, by letter, as removable (floppy) drives, each a link to
// its folder. The wineserver is restarted so that Wine lists them. The drive types go to the
// registry view of 64-bit programs (/reg:64): where 32-bit Wine is installed as well, `wine
// reg` is the 32-bit tool and would write them where the 64-bit tools never look.
void SetWineRemovableDrives(const std::vector<fs::path>& folders) {
  const char* prefix = std::getenv("WINEPREFIX");
  if (!prefix) throw std::runtime_error("WINEPREFIX is not set");
  const fs::path devices = fs::path(prefix) / "dosdevices";
  std::string script = "wine reg delete 'HKLM\\Software\\Wine\\Drives' /f /reg:64 >/dev/null 2>&1;";
  for (char letter = 'd'; letter <= 'y'; ++letter)
    fs::remove(devices / (std::string(1, letter) + ":"));
  char letter = 'e';
  for (const fs::path& folder : folders) {
    const std::string name(1, letter++);
    fs::create_directory_symlink(fs::absolute(folder), devices / (name + ":"));
    script += "wine reg add 'HKLM\\Software\\Wine\\Drives' /v " + name +
              ": /t REG_SZ /d floppy /f /reg:64 >/dev/null 2>&1;";
  }
  // The registry reaches the disk when the server ends; the new server reads it, and the
  // first program of the new server starts Wine's services with no handles of ours.
  script +=
      "wineserver -k; wineserver -w; wineserver -p </dev/null >/dev/null 2>&1;"
      " wine cmd /c exit </dev/null >/dev/null 2>&1";
  const Outcome done = Run({"sh", "-c", script}, fs::temp_directory_path());
  if (done.status != 0) throw std::runtime_error("could not set the Wine drives: " + done.output);
}

// A mount point as the mount table writes it.
std::string MountField(const fs::path& folder) {
  std::string field;
  for (char c : folder.string()) field += c == ' ' ? std::string("\\040") : std::string(1, c);
  return field;
}

}  // namespace

void RemovableDrives::Use(const ConsoleFolder& tools, const std::vector<fs::path>& folders) {
  for (const fs::path& folder : folders) fs::create_directories(folder);
  if (platform_ == Platform::kWindows) {
    if (!wine_set_ || folders != wine_folders_) {
      SetWineRemovableDrives(folders);
      wine_folders_ = folders;
      wine_set_ = true;
    }
    return;
  }
  const fs::path s = tools.folder().scratch();
  const fs::path sys = s / "sys/class/block";
  WriteBytes(sys / "sdy/removable", "0\n");
  std::string table = "/dev/sdy " + MountField(s) + " ext4 rw 0 0\n";
  for (size_t i = 0; i < folders.size(); ++i) {
    const std::string device = "sdz" + std::to_string(i + 1);
    WriteBytes(sys / device / "removable", "1\n");
    table += "/dev/" + device + " " + MountField(folders[i]) + " vfat rw 0 0\n";
  }
  tools.SetMounts(table);
}

}  // namespace e2e
