// Linux side of host.h: console lines on standard output and message boxes on the terminal.
#include <unistd.h>

#include <cstdio>

#include "platform/host.h"
#include "platform/internal.h"
#include "platform/run_log.h"

namespace host {

void WriteConsoleLine(const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void PrintRawLine(const std::string& bytes) {
  runlog::Shown("console", bytes);
  WriteConsoleLine(bytes);
}

void PrintFixedLine(const std::string& gbk) { PrintRawLine(GbkToUtf8(gbk)); }

void ShowMessageBox(const std::string& title, const std::string& text) {
  if (LogMessageBox(title, GbkToUtf8(text))) return;
  WriteConsoleLine(GbkToUtf8(text));
  if (isatty(0) && isatty(1)) {
    std::fputs(GbkToUtf8(kPressEnter).c_str(), stdout);
    std::fflush(stdout);
    int c;
    while ((c = std::getchar()) != EOF && c != '\n') {
    }
  }
}

void ShowInfo(const std::string&, const std::string& gbk) { WriteConsoleLine(GbkToUtf8(gbk)); }

}  // namespace host
