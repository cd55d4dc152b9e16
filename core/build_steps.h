// A tool's build as a table of toolchain steps, run by one function. What differs between the
// tools' steps is data: which step it is, the command, its limit, the file it must leave,
// whether its end is judged at once, and the capacity of its failure report. What a tool shows
// after a step (a status text, the bar) is its own, through the callback; nothing here shows
// anything.
#ifndef LUMO_CORE_BUILD_STEPS_H_
#define LUMO_CORE_BUILD_STEPS_H_

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "base/ending.h"
#include "core/step_runner.h"

namespace build {

// What a failed step's report reads of the capture unless the step says otherwise: at most
// 4095 bytes of captured text.
inline constexpr size_t kReportCapacity = 4096;

struct Step {
  ending::Step kind = ending::Step::kNone;
  std::string command;
  unsigned long limit_ms = process::kInfinite;
  // The file the step must leave (a host path); empty when no file is checked.
  std::string output;
  // False: the step's end is not judged on its own and the next step runs whatever it did;
  // its failure is then the build's when the next judged step fails too (the console tools
  // compile and link so, and the linker's complaint follows the compiler's in the report).
  bool judged = true;
  // At most capacity - 1 bytes of captured text are reported when the build fails here.
  size_t report_capacity = kReportCapacity;
};

// Runs the steps in order through the runner until one fails, and returns how the build
// ended: kOk; kClosed when the pupil closed the tool during a step (the step's child is ended
// at once, and the step returns kClosed itself or closed() says so); or the failed step's own
// ending (kCannotStart, kTimedOut, kFailed, kCrashed, kNoOutput, kOutputPathTooLong), its step
// and program named, with the report its capacity reads of the run's capture. An unjudged step that
// failed is the build's failure at the judged step after it (the linker's complaint about a missing
// object is no news).
//
// What the tool hears of the steps, in the order it is called (each may be left empty).
struct StepCalls {
  std::function<void(size_t)> starting;  // before step index starts
  std::function<bool()> closed;          // after every step: did the pupil close the tool?
  std::function<void(size_t)> passed;    // after judged step index passed
};
ending::Ending RunSteps(StepRunner* runner, const std::vector<Step>& steps,
                        const StepCalls& calls = {});

// The ending of a step whose program ended well (ended: its ending) but whose file is not
// there (host path): it left none, or the file lies past the longest path this system opens.
ending::Ending LeftNoFile(const Step& step, ending::Ending ended, const std::string& output);

}  // namespace build

#endif  // LUMO_CORE_BUILD_STEPS_H_
