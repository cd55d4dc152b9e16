// Runs the toolchain steps of one tool run: each command as a hidden child whose standard
// output and standard error go, in the order written, into one capture for the whole run.
//
// The capture is drained while the children run, so no child ever stalls on a full pipe.
// A child still running when its limit passes is ended with every process it started, so it
// can write neither into the folder nor into the capture after its step was judged.
#ifndef LUMO_CORE_STEP_RUNNER_H_
#define LUMO_CORE_STEP_RUNNER_H_

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

#include "base/ending.h"
#include "platform/process.h"

// Everything the children of a run wrote, in order. The first kKept bytes are kept; a report
// reads at most its steps' capacities, far below that, so the rest is read and dropped, and
// memory stays bounded however much a child writes.
class Capture final : public process::OutputSink {
 public:
  static constexpr size_t kKept = 1 << 18;
  void Append(const char* bytes, size_t count) override;
  // The oldest bytes not yet read, at most capacity - 1 of them, up to the first zero byte.
  std::string Read(size_t capacity);
  // How many bytes the children have written in all, kept or not.
  size_t Written();
  // The kept bytes from offset from on, at most count of them; Read is not moved.
  std::string Kept(size_t from, size_t count);

 private:
  std::mutex lock_;
  std::string bytes_;
  size_t read_ = 0;
  size_t written_ = 0;
};

// The file name of the program that begins a command line, as the pupil knows it.
std::string ProgramName(const std::string& command_line);

class StepRunner {
 public:
  // What the ending of a step keeps of the step's own words, at most (for the diagnosis of a
  // compiler's messages and the run log).
  static constexpr size_t kOwnTextBytes = 16384;

  // Starts the run's capture (Run starts it too when it was not started).
  void Begin();
  // Runs one step to its end or its limit. Its ending: kOk, kFailed with the status, kCrashed
  // with the exception code, kTimedOut with the limit, kClosed or kCannotStart, naming the
  // program, with the step's own words.
  // A step has failed whatever its output file says when its child could not be started,
  // ran past its limit, or ended with a status other than 0 (a failed link may still leave
  // an image behind).
  ending::Ending Run(const std::string& command_line, unsigned long limit_ms);
  // The oldest captured text not yet read (at most capacity - 1 bytes, up to the first zero
  // byte). Returns at once with what there is, possibly nothing.
  std::string ReadCapture(size_t capacity);

 private:
  std::unique_ptr<Capture> capture_;
};

#endif  // LUMO_CORE_STEP_RUNNER_H_
