// What the tools need from the operating system besides processes, ports and windows:
// files by the host's paths and code-page conversion. One implementation per platform
// (host_win32.cc, host_posix.cc); tool code calls only these.
//
// Paths are written as the host writes them, with backslashes; on Linux they become slashes.
#ifndef LUMO_SHARED_HOST_H_
#define LUMO_SHARED_HOST_H_

#include <cstdio>
#include <string>

namespace host {

// fopen of a host path. nullptr when it cannot be opened.
std::FILE* OpenFile(const std::string& path, const char* mode);

// The whole file as raw bytes. False when it cannot be opened or read.
bool ReadFileBytes(const std::string& path, std::string* bytes);

// Replaces the file with the bytes (binary, no terminating zero). False on any failure.
bool WriteFileBytes(const std::string& path, const std::string& bytes);

// UTF-8 text to code page 936 (GBK), whatever the system's own code page is. Every character
// that GBK cannot hold becomes one '?': invalid UTF-8, characters outside the Basic
// Multilingual Plane, private-use characters and those GBK lacks. Nothing is best-fitted.
std::string Utf8ToGbk(const std::string& utf8);

}  // namespace host

#endif  // LUMO_SHARED_HOST_H_
