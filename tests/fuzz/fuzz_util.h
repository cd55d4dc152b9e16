// What the fuzz targets share: a property check that stops the run with the failed
// property's text, a reader that takes the fuzz input apart, and a scratch folder that is the
// current folder for the whole run.
#ifndef LUMO_TESTS_FUZZ_FUZZ_UTIL_H_
#define LUMO_TESTS_FUZZ_FUZZ_UTIL_H_

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// A property that failed ends the run at once; libFuzzer keeps the input as a crash.
#define FUZZ_CHECK(condition, ...)                                                                \
  do {                                                                                            \
    if (!(condition)) {                                                                           \
      std::fprintf(stderr, "\nproperty failed at %s:%d: %s\n  ", __FILE__, __LINE__, #condition); \
      std::fprintf(stderr, __VA_ARGS__);                                                          \
      std::fprintf(stderr, "\n");                                                                 \
      __builtin_trap();                                                                           \
    }                                                                                             \
  } while (0)

// Takes the fuzz input apart from the front; past its end every read gives zero.
class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  size_t left() const { return empty() ? 0 : size_ - at_; }
  uint8_t Byte() { return empty() ? 0 : data_[at_++]; }
  unsigned Word() {
    const unsigned low = Byte();
    return low | static_cast<unsigned>(Byte()) << 8;
  }
  // Up to count bytes, fewer when the input ends first.
  std::string Bytes(size_t count) {
    const size_t n = count < left() ? count : left();
    std::string out(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return out;
  }
  std::string Rest() { return Bytes(left()); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  FUZZ_CHECK(out.good(), "cannot write %s", path.c_str());
}

// A fresh folder under TMPDIR (else /tmp), made the current folder; removed when the
// process ends normally. libFuzzer's paths must therefore be absolute.
inline void EnterScratchFolder(const char* name) {
  static std::string folder;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + "-XXXXXX";
  FUZZ_CHECK(mkdtemp(&pattern[0]) != nullptr, "cannot make a scratch folder from %s",
             pattern.c_str());
  folder = pattern;
  FUZZ_CHECK(chdir(folder.c_str()) == 0, "cannot enter %s", folder.c_str());
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  });
}

#endif  // LUMO_TESTS_FUZZ_FUZZ_UTIL_H_
