// The step runner's capture under arbitrary appends and reads, against a model of it.
//
// The input is a list of operations, each introduced by one byte:
// - 0x00-0x9F: append the next (byte + 1) input bytes as one chunk;
// - 0xA0-0xDF: append the next (byte - 0x9F) input bytes as one chunk repeated 1 to 65536
//   times (two more bytes give the count), so runs pass the bytes the capture keeps;
// - 0xE0-0xFF: read with a capacity of two more bytes (0 to 65535), scaled by a byte.
// The input always ends with two reads of 14096 bytes, the most a report shows.
//
// The model, from step_runner.h and .cc: the capture keeps the first Capture::kKept bytes
// ever appended and drops the rest. A read of capacity 0 gives nothing and reads nothing. A
// read of capacity c takes the oldest min(c - 1, kept - read so far) bytes not yet read, all
// of which count as read, and gives them up to (not including) the first zero byte among
// them; the next read goes on after all the bytes taken, so what follows a zero byte in the
// same read is never given.
//
// Properties: every read gives exactly the model's text. The same appends from two threads
// at once keep each chunk whole (the capture's lock), which the model's byte count and a
// chunk check verify.
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "core/step_runner.h"
#include "fuzz_util.h"

namespace {

class Model {
 public:
  void Append(const std::string& chunk) {
    if (kept_.size() < Capture::kKept)
      kept_.append(chunk, 0, std::min(chunk.size(), Capture::kKept - kept_.size()));
  }
  std::string Read(size_t capacity) {
    if (capacity == 0) return std::string();
    const size_t count = std::min(capacity - 1, kept_.size() - read_);
    std::string text = kept_.substr(read_, count);
    read_ += count;
    const void* zero = std::memchr(text.data(), 0, text.size());
    if (zero) text.resize(static_cast<size_t>(static_cast<const char*>(zero) - text.data()));
    return text;
  }

 private:
  std::string kept_;
  size_t read_ = 0;
};

void CheckRead(Capture* capture, Model* model, size_t capacity) {
  const std::string got = capture->Read(capacity);
  const std::string expected = model->Read(capacity);
  FUZZ_CHECK(got.size() < capacity || capacity == 0, "%zu bytes for a capacity of %zu", got.size(),
             capacity);
  FUZZ_CHECK(got.find('\0') == std::string::npos, "a zero byte in a read");
  FUZZ_CHECK(got == expected, "read of capacity %zu gave %zu bytes, expected %zu", capacity,
             got.size(), expected.size());
}

// Two threads append 'a' and 'b' chunks of one length at once: what is kept is whole chunks
// (the last one possibly cut at kKept), each of one letter.
void CheckConcurrentAppends(size_t chunk_length, size_t chunks) {
  Capture capture;
  const std::string a(chunk_length, 'a'), b(chunk_length, 'b');
  std::thread other([&] {
    for (size_t i = 0; i < chunks; ++i) capture.Append(b.data(), b.size());
  });
  for (size_t i = 0; i < chunks; ++i) capture.Append(a.data(), a.size());
  other.join();
  std::string all;
  for (std::string part; !(part = capture.Read(1 << 16)).empty();) all += part;
  const size_t total = std::min(2 * chunk_length * chunks, Capture::kKept);
  FUZZ_CHECK(all.size() == total, "%zu bytes kept of two threads' appends, expected %zu",
             all.size(), total);
  for (size_t at = 0; at < all.size(); at += chunk_length) {
    const size_t n = std::min(chunk_length, all.size() - at);
    FUZZ_CHECK(all.compare(at, n, std::string(n, all[at])) == 0,
               "chunks of two threads mixed at %zu", at);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  Capture capture;
  Model model;
  while (!in.empty()) {
    const uint8_t op = in.Byte();
    if (op < 0xA0) {
      const std::string chunk = in.Bytes(op + 1u);
      capture.Append(chunk.data(), chunk.size());
      model.Append(chunk);
    } else if (op < 0xE0) {
      const std::string piece = in.Bytes(op - 0x9Fu);
      const size_t times = in.Word() + 1u;
      // The piece repeated `times` times (by doubling), but no further than the first whole
      // piece past the kept bytes.
      const size_t copies = piece.empty() ? 0 : std::min(times, Capture::kKept / piece.size() + 1);
      std::string chunk = piece;
      while (chunk.size() < copies * piece.size()) chunk += chunk;
      chunk.resize(copies * piece.size());
      capture.Append(chunk.data(), chunk.size());
      model.Append(chunk);
    } else {
      const size_t capacity = static_cast<size_t>(in.Word()) << (in.Byte() % 5);
      CheckRead(&capture, &model, capacity);
    }
  }
  CheckRead(&capture, &model, 14096);
  CheckRead(&capture, &model, 14096);

  if (size >= 3 && data[0] == 0x7F) CheckConcurrentAppends(data[1] % 128 + 1, data[2] * 8u + 1);
  return 0;
}
