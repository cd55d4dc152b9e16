// The run plan of the console build tools: prepare the user program, compile, link and
// convert with the RISC-V toolchain, each step judged by its child's end and its output file.
// The three tools differ only in the data of a ConsoleTool.
#ifndef LUMO_CONSOLE_RUN_PLAN_H_
#define LUMO_CONSOLE_RUN_PLAN_H_

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "base/ending.h"
#include "core/prepare.h"
#include "core/step_runner.h"
#include "platform/host.h"

namespace console {

// The values of one run that the templates name.
struct RunValues {
  std::string tool_folder;         // {T}, ending in its separator
  std::string desktop_folder;      // {D}, without a trailing separator
  std::string user_program;        // {P}, the profile's, relative to the tool folder
  std::vector<std::string> words;  // the feature words the program holds
};

// A command line or a path as a template: {T}, {D} and {P} are replaced by their values;
// {Word?text} is the text when the program holds the feature word, {Word?text|other} the
// other text when it does not. Everything else, blanks included, is taken as it stands.
//
// JoinCommand quotes an argument that holds a folder value with a blank, a tab or a quote in it
// as a whole, by the Windows rules (a program path as well, which CreateProcess would
// otherwise cut at the first blank); without such a folder the line is exactly the template's
// text. PathOf never quotes.
std::string JoinCommand(const std::string& command, const RunValues& values);
std::string PathOf(const std::string& path, const RunValues& values);

struct ConsoleTool {
  const TargetProfile* profile = nullptr;
  bool uses_desktop = false;
  std::string compile;  // run unjudged: the link runs after a failed compile as well
  std::string link;
  std::string convert;
  std::string linked_image;                // what the link step leaves
  std::string image;                       // what the convert step leaves
  std::vector<std::string> stale_outputs;  // deleted before the steps, so an old file never
                                           // passes a check
  std::vector<std::string> intermediates;  // deleted after a successful build
  const char* name = nullptr;              // the program, as the console's title names it
  const char* converting = nullptr;        // the console's title text of the convert step
};

// The console's title while the tool works on a step: "<tool>: <step>" (GBK).
std::string WorkTitle(const ConsoleTool& tool, const char* step);

inline constexpr unsigned long kCompileLimitMs = 15000;
inline constexpr unsigned long kLinkLimitMs = 10000;
inline constexpr unsigned long kConvertLimitMs = 10000;

struct BuildResult {
  // kOk: every step ended well and the image exists; kClosed: the terminal asked the tool to
  // end; else why the program was not built.
  ending::Ending ending;
  RunValues values;
  std::unique_ptr<host::FileLock> run_lock;  // the tool folder's, held until the run ends
};

// Resolves the folders, prepares the user program, and runs the steps, each under its work
// title (host::SetWorkTitle); the tool gives the old title back when its work is done. The
// working directory must be the tool folder: the relative paths of the templates resolve there.
BuildResult RunBuild(const ConsoleTool& tool, StepRunner* runner);

}  // namespace console

#endif  // LUMO_CONSOLE_RUN_PLAN_H_
