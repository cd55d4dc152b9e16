// What the tools talk to besides their toolchain: serial ports that exist, the simulated STC8
// board on a port, and removable drives, each on Linux and under Wine.
#ifndef LUMO_TESTS_E2E_DEVICES_H_
#define LUMO_TESTS_E2E_DEVICES_H_

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"
#include "tool_folders.h"

namespace e2e {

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

// The board simulator (build/linux/sim/stc8sim) on port 3 of the tool folder, started with
// the options and waited for until it says it is ready; its output goes to board.out, its
// log of requests and replies to board.log, its flash to flash.bin, all in the tool folder's
// scratch folder. Ended with everything it started when the object goes.
class SimulatedBoard {
 public:
  SimulatedBoard(const ConsoleFolder& tools, const std::vector<std::string>& options);
  SimulatedBoard(const SimulatedBoard&) = delete;
  SimulatedBoard& operator=(const SimulatedBoard&) = delete;

  // Whether it said it was ready within 5 s.
  bool ready() const { return ready_; }
  // Its exit status (0: a good session); -1 when it had to be ended at the limit.
  int Wait(std::chrono::milliseconds limit) { return process_.Wait(limit); }
  std::string Output() const { return process_.Output(); }
  // The board's 64 KiB flash as it wrote it at the end; empty before.
  std::string Flash() const { return ReadBytes(flash_); }

 private:
  static std::vector<std::string> Arguments(const ConsoleFolder& tools,
                                            const std::vector<std::string>& options);
  std::filesystem::path flash_;
  Background process_;
  bool ready_ = false;
};

// Removable drives for the runs in tool folders. On Linux: the tool folder's mount table and
// sysfs, a fixed disk first (which must not count), then one removable disk per drive, blanks
// in the mount points written as the mount table writes them (\040). Under Wine: the drive
// letters E:, F:, ... of type floppy, each a link to its folder; a change restarts the
// wineserver, so the letters change only when the folders differ from the last ones.
class RemovableDrives {
 public:
  explicit RemovableDrives(Platform platform) : platform_(platform) {}

  // Exactly these folders, in this order, are the removable drives of the runs in the tool
  // folder; missing folders are made.
  void Use(const ConsoleFolder& tools, const std::vector<std::filesystem::path>& folders);

 private:
  Platform platform_;
  bool wine_set_ = false;
  std::vector<std::filesystem::path> wine_folders_;
};

}  // namespace e2e

#endif  // LUMO_TESTS_E2E_DEVICES_H_
