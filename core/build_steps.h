// A tool's build as a table of toolchain steps, run by one function. What differs between the
// tools' steps is data: the command, its limit, the file it must leave, whether its end is
// judged at once, and the capacity of its failure report. What a tool shows after a step
// (a status text, the bar) is its own, through the callback; nothing here shows anything.
#ifndef LUMO_CORE_BUILD_STEPS_H_
#define LUMO_CORE_BUILD_STEPS_H_

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/step_runner.h"

namespace build {

struct Step {
  std::string command;
  unsigned long limit_ms = process::kInfinite;
  // The file the step must leave (a host path); empty when no file is checked.
  std::string output;
  // False: the step's end is not judged on its own and the next step runs whatever it did;
  // its failure then fails the next judged step (the console tools compile and link so, and
  // the linker's complaint follows the compiler's in the report).
  bool judged = true;
  // At most capacity - 1 bytes of captured text are reported when the build fails here.
  size_t report_capacity = 4096;
};

struct Result {
  static constexpr size_t kNone = static_cast<size_t>(-1);
  bool built = false;     // every step ended well and left its file
  bool stopped = false;   // the tool was closed: nothing is to be shown
  size_t failed = kNone;  // the judged step at which the build stopped
  std::string report;     // what to show for the failure, as the console writes it
};

// Runs the steps in order through the runner until one fails. Before each step starts,
// starting(index) is called; after each judged step that passed, passed(index). A failed step's
// report is the runner's FailureReport with that step's capacity. After every step closed() is
// asked whether the pupil closed the tool meanwhile (a step keeps its limit): the build then stops
// at once, with nothing to show.
Result RunSteps(StepRunner* runner, const std::vector<Step>& steps,
                const std::function<void(size_t)>& passed = nullptr,
                const std::function<bool()>& closed = nullptr,
                const std::function<void(size_t)>& starting = nullptr);

}  // namespace build

#endif  // LUMO_CORE_BUILD_STEPS_H_
