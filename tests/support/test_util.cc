#include "tests/support/test_util.h"

#include <cstdlib>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder(const std::string& stem) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  // Nine digits, always: the names of two scratch folders of a stem are as long as each other
  // (a test that makes a path of a given length measures it on another scratch folder).
  // create_directory makes the folder only where there is none: the name is ours alone.
  for (;;) {
    const std::string digits = std::to_string(1000000000 + random() % 1000000000).substr(1);
    path_ = fs::temp_directory_path() / (stem + "-" + digits);
    if (fs::create_directory(path_)) break;
  }
}

ScratchFolder::ScratchFolder() : ScratchFolder("lumo-test") {
  previous_ = fs::current_path();
  fs::current_path(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  if (!previous_.empty()) fs::current_path(previous_, ignored);
  fs::remove_all(path_, ignored);
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

unsigned char FontFixtureByte(long long position) {
  unsigned long long h = static_cast<unsigned long long>(position) * 0x9E3779B97F4A7C15ull;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  return static_cast<unsigned char>(h);
}

namespace {

void WriteFixture(const char* name, long long size) {
  std::string bytes(static_cast<size_t>(size), '\0');
  for (long long i = 0; i < size; ++i)
    bytes[static_cast<size_t>(i)] = static_cast<char>(FontFixtureByte(i));
  WriteFile(name, bytes);
}

}  // namespace

void WriteFontFixtures() {
  WriteFixture("hzk.bin", 126LL * 191 * 22);            // lead 0x81..0xFE
  WriteFixture("ziku3.bin", 2048990LL + 22046LL * 72);  // through the size-24 region
  WriteFixture("HZK32", 94LL * 94 * 128);               // lead 0xA1..0xFE
}

std::string Entries(const std::string& record_bytes) {
  std::string out;
  char entry[8];
  for (unsigned char b : record_bytes) {
    std::snprintf(entry, sizeof entry, "0x%02X,", b);
    out += entry;
  }
  return out;
}

std::string FixtureEntries(long long offset, int record_bytes) {
  std::string record(static_cast<size_t>(record_bytes), '\0');
  if (offset >= 0)
    for (int i = 0; i < record_bytes; ++i)
      record[i] = static_cast<char>(FontFixtureByte(offset + i));
  return Entries(record);
}

void SetEnvironment(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value);
#else
  setenv(name, value, 1);
#endif
}
