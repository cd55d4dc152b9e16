// The parts of host.h that need nothing beyond OpenFile.
#include <cstdio>

#include "host.h"

namespace host {

bool ReadFileBytes(const std::string& path, std::string* bytes) {
  bytes->clear();
  std::FILE* f = OpenFile(path, "rb");
  if (!f) return false;
  char chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes->append(chunk, got);
  // fread returns 0 both at the end and on an error; only ferror tells them apart.
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::FILE* f = OpenFile(path, "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose writes out what is still buffered, so its failure counts too. It stands first so that
  // it runs after a short write as well.
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

}  // namespace host
