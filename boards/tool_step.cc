// The board checks' way into the tools' own code (boards/check-boards): a tool's command line
// read from tests/expected/ by the reader the C++ tests use, and a command line run as the
// Linux tools run a step, through process::RunChild: split by the Windows rules of
// base/command_line.cc, backslashes made slashes, the program looked up and named as
// platform/find_program_posix.cc does, its output and errors drained together into one
// stream. A change to those rules changes what the checks run.
//
//   tool_step line TOOL ENTRY TOOL_FOLDER [DESKTOP]
//       prints entry ENTRY of tests/expected/TOOL.txt, {T} filled by TOOL_FOLDER (as the tool
//       sees it, ending in the separator) and {D} by DESKTOP, with no line end after it; a
//       missing file or entry ends the program with a message naming it.
//   tool_step run COMMAND_LINE
//       runs the line in the current folder; what the program wrote goes to standard output,
//       and the exit status is its own (a program killed by a signal: 128 + the signal). One
//       that cannot be started is named on standard error, exit status 127.
//   tool_step open FILE [PARAMETERS]
//       a hand-off, as process::ShellRunAndWait starts it (voiceprog's batch file): the file
//       run with the parameters, sharing this program's output; its exit status, or 127 with
//       a message when it cannot be started.
#include <cstdio>
#include <string>

#include "base/ending.h"
#include "platform/process.h"
#include "tests/support/expected_lines.h"

namespace {

class ToStdout : public process::OutputSink {
 public:
  void Append(const char* bytes, size_t count) override {
    std::fwrite(bytes, 1, count, stdout);
    std::fflush(stdout);
  }
};

int Usage() {
  std::fputs(
      "usage: tool_step line TOOL ENTRY TOOL_FOLDER [DESKTOP]\n"
      "       tool_step run COMMAND_LINE\n"
      "       tool_step open FILE [PARAMETERS]\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "line" && (argc == 5 || argc == 6)) {
    const std::string text = expected::Fill(expected::Line(argv[2], argv[3]),
                                            {{"{T}", argv[4]}, {"{D}", argc == 6 ? argv[5] : ""}});
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  if (command == "run" && argc == 3) {
    ToStdout sink;
    const ending::Ending ended = process::RunChild(argv[2], process::kInfinite, &sink);
    if (ended.what == ending::What::kOk) return 0;
    if (ended.what == ending::What::kFailed) return ended.status;
    std::fprintf(stderr, "tool_step: %s (%s)\n", ending::Describe(ended).c_str(), argv[2]);
    return 127;
  }
  if (command == "open" && (argc == 3 || argc == 4)) {
    const ending::Ending ran = process::ShellRunAndWait(argv[2], "open", argc == 4 ? argv[3] : "");
    if (ran.what == ending::What::kOk) return ran.status;
    std::fprintf(stderr, "tool_step: %s (%s)\n", ending::Describe(ran).c_str(), argv[2]);
    return 127;
  }
  return Usage();
}
