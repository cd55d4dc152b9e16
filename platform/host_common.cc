// The parts of host.h that are the same on every platform.
#include <cstdio>
#include <cstdlib>

#include "platform/host.h"
#include "platform/internal.h"
#include "platform/run_log.h"

namespace host {

// Builds file, text and program-path helpers on calls such as OpenFile, ProgramPath and
// ConsoleToUtf8. ConsoleBytes and TextToUtf8 walk the same pieces but differ in how they treat the
// system's. FileExists and FileSize open the file, so one that may not be read counts as missing.
bool ReadFileBytes(const std::string& path, std::string* bytes) {
  bytes->clear();
  std::FILE* f = OpenFile(path, "rb");
  if (!f) return false;
  char chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes->append(chunk, got);
  // fread gives 0 at the end and on an error alike; ferror tells them apart. After an error, bytes
  // keeps what was read.
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

std::string ConsoleBytes(const ending::Text& text) {
  std::string bytes;
  for (const ending::Text::Piece& piece : text.pieces)
    bytes += piece.own ? ConsoleText(piece.bytes) : piece.bytes;
  return bytes;
}

std::string TextToUtf8(const ending::Text& text) {
  std::string utf8;
  for (const ending::Text::Piece& piece : text.pieces)
    utf8 += piece.own ? GbkToUtf8(piece.bytes) : ConsoleToUtf8(piece.bytes);
  return utf8;
}

// The program's path split at its last separator: the tool folder ends in it.
std::string ToolFolder() {
  const std::string path = ProgramPath();
  for (size_t i = path.size(); i > 0; --i)
    if (IsSeparator(path[i - 1])) return path.substr(0, i);
  return std::string();
}

std::string ProgramFile() {
  const std::string path = ProgramPath();
  // i stands one past the character tested. For /opt/tool it stops at 5, and substr(5) gives tool.
  for (size_t i = path.size(); i > 0; --i)
    if (IsSeparator(path[i - 1])) return path.substr(i);
  return path;
}

long long FileSize(const std::string& path) {
  std::FILE* f = OpenFile(path, "rb");
  if (!f) return -1;
  long long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  std::fclose(f);
  return size;
}

void PrintFixedLine(const std::string& gbk) { PrintLine(ending::Text().Own(gbk)); }

bool FileExists(const std::string& path) {
  std::FILE* f = OpenFile(path, "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

bool LogMessageBox(const std::string& title, const std::string& utf8_text) {
  runlog::Shown("message box \"" + GbkToUtf8(title) + "\"", utf8_text);
  const char* log = std::getenv("LUMO_MSGBOX_LOG");
  if (!log || !*log) return false;
  std::string entry = GbkToUtf8(title) + '\t';
  for (char c : utf8_text) {
    // Keeps the entry on one line: a carriage return is dropped and a line feed becomes a
    // backslash and an n.
    if (c == '\r') continue;
    if (c == '\n') {
      entry += "\\n";
    } else {
      entry += c;
    }
  }
  entry += '\n';
  // The log is named by the environment as a path of this system, not a host path.
  std::FILE* f = std::fopen(log, "ab");
  if (f) {
    std::fwrite(entry.data(), 1, entry.size(), f);
    std::fclose(f);
  }
  // True even when the file could not be opened: it says that a log is named, not that the entry
  // was written.
  return true;
}

}  // namespace host
