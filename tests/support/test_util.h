// Helpers for the unit tests: a scratch folder that is the current folder while it lives,
// whole-file reads and writes, and synthetic font files.
#ifndef LUMO_TESTS_SUPPORT_TEST_UTIL_H_
#define LUMO_TESTS_SUPPORT_TEST_UTIL_H_

#include <filesystem>
#include <string>

// A fresh folder under the system's temporary folder, named from a stem, removed with
// everything in it when the object goes. Made without a stem it is also entered: the current
// folder until the object goes, when the previous one is current again.
class ScratchFolder {
 public:
  ScratchFolder();
  explicit ScratchFolder(const std::string& stem);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_;  // empty when it was not entered
  std::filesystem::path path_;
};

// Sets a variable of this process's environment (empty text: set to empty).
void SetEnvironment(const char* name, const char* value);

void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);

// The byte that the synthetic font files hold at a position: a hash of the position, so a
// record read from any other offset than the right one shows different bytes.
unsigned char FontFixtureByte(long long position);

// Writes hzk.bin, ziku3.bin and HZK32 of FontFixtureByte bytes into the current folder, each
// exactly as long as its records reach.
void WriteFontFixtures();

// The emitter's text for the given record bytes: "0xHH," per byte.
std::string Entries(const std::string& record_bytes);

// The fixture record at offset, as entries; offset -1 gives a record of zeros.
std::string FixtureEntries(long long offset, int record_bytes);

#endif  // LUMO_TESTS_SUPPORT_TEST_UTIL_H_
