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

#include "platform/process.h"

// How one step's child ended. A step has failed whatever its output file says when its child
// could not be started, ran past its limit, or ended with a non-zero status (a failed link
// may still leave an image behind).
struct StepOutcome : process::ChildEnd {
  bool Failed() const { return !started || timed_out || exit_code != 0; }
};

// Everything the children of a run wrote, in order. The first kKept bytes are kept; reports
// show at most two reads of at most 14095 bytes, so the rest is read and dropped, and memory
// stays bounded however much a child writes.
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

class StepRunner {
 public:
  // Starts the run's capture (Run starts it too when it was not started).
  void Begin();
  // Runs one step to its end or its limit.
  StepOutcome Run(const std::string& command_line, unsigned long limit_ms);
  // The oldest captured text not yet read (at most capacity - 1 bytes, up to the first zero
  // byte). Returns at once with what there is, possibly nothing.
  std::string ReadCapture(size_t capacity);
  // Tells the runner that a step whose child ended well did not leave its output file.
  void OutputMissing(const std::string& command_line, const std::string& output);
  // A failure that is no step's (console text): what FailureReport gives when nothing was
  // captured.
  void ReportProblem(const std::string& text) { problem_ = text; }
  // What to show for a failed step: the captured text, then, when the step that failed printed
  // nothing itself, one line that names its program and says how it failed (in the console's
  // encoding, like the captured text; outside the capacity, so that earlier steps' warnings
  // cannot hide it).
  std::string FailureReport(size_t capacity);

 private:
  std::unique_ptr<Capture> capture_;
  std::string failed_program_;
  bool last_step_printed_ = false;
  bool failed_printed_ = false;  // the step that failed wrote something itself
  StepOutcome failed_outcome_;
  unsigned long failed_limit_ = 0;
  std::string missing_output_;         // set when the last failure is a missing output file
  bool output_path_too_long_ = false;  // and the file's path is past what the system opens
  std::string problem_;
};

#endif  // LUMO_CORE_STEP_RUNNER_H_
