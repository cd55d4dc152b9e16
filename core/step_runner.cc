/*
 * Runs command lines one after another and gathers their output in a single capture shared by the
 * whole run. Run notes how much had been written before the child starts, lets the child write
 * into the capture, then uses that mark to cut out the step's own words for its ending and the
 * log. ReadCapture moves a separate cursor through the same bytes, so logging a step takes nothing
 * away from a later report.
 */
#include "core/step_runner.h"

#include <algorithm>
#include <vector>

#include "base/command_line.h"
#include "platform/host.h"
#include "platform/run_log.h"

void Capture::Append(const char* bytes, size_t count) {
  std::lock_guard<std::mutex> guard(lock_);
  // Counts dropped bytes too: with 262140 bytes kept and 10 arriving, 4 are stored but the count
  // grows by 10.
  written_ += count;
  if (bytes_.size() < kKept) bytes_.append(bytes, std::min(count, kKept - bytes_.size()));
}

size_t Capture::Written() {
  std::lock_guard<std::mutex> guard(lock_);
  return written_;
}

std::string Capture::Kept(size_t from, size_t count) {
  std::lock_guard<std::mutex> guard(lock_);
  // An offset taken from Written can lie beyond the kept bytes, where substr would throw.
  return from < bytes_.size() ? bytes_.substr(from, count) : std::string();
}

std::string Capture::Read(size_t capacity) {
  std::lock_guard<std::mutex> guard(lock_);
  // Must come before the subtraction below, which would wrap around for 0.
  if (capacity == 0) return std::string();
  const size_t count = std::min(capacity - 1, bytes_.size() - read_);
  std::string text = bytes_.substr(read_, count);
  // Moves past the whole chunk before the cut at a zero byte, so "abc", zero, "def" read at once
  // gives "abc" and the next read starts after "def".
  read_ += count;
  const size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return text;
}

std::string ProgramName(const std::string& command_line) {
  const std::vector<std::string> args = SplitCommandLine(command_line);
  if (args.empty()) return std::string();
  const size_t slash = args[0].find_last_of("\\/");
  return slash == std::string::npos ? args[0] : args[0].substr(slash + 1);
}

// Replaces any earlier capture, so its unread text is gone and offsets start at 0 again.
void StepRunner::Begin() { capture_ = std::make_unique<Capture>(); }

ending::Ending StepRunner::Run(const std::string& command_line, unsigned long limit_ms) {
  if (!capture_) Begin();
  // After a first step that wrote 18 bytes this is 18, and the second step's words start at that
  // offset.
  const size_t before = capture_->Written();
  runlog::Note("step: " + host::ConsoleToUtf8(command_line));
  runlog::Note(
      "  in " + host::ConsoleToUtf8(host::CurrentFolder()) + ", limit " +
      (limit_ms == process::kInfinite ? std::string("none") : std::to_string(limit_ms) + " ms"));
  runlog::Flush();  // a run killed during the step still shows where it was
  const unsigned long long started = host::Milliseconds();
  ending::Ending end = process::RunChild(command_line, limit_ms, capture_.get());
  const unsigned long long took = host::Milliseconds() - started;
  end.program = ProgramName(command_line);
  // Taken from the count of all bytes, so a step that writes after the capture is full still
  // counts as having printed, though its own text is empty.
  const size_t printed = capture_->Written() - before;
  end.printed = printed > 0;
  end.own_text = capture_->Kept(before, kOwnTextBytes);
  using ending::What;
  // The last branch serves both success and an ordinary failure; only the status tells them apart.
  runlog::Note(end.what == What::kCannotStart
                   ? "  could not be started" + (end.detail.empty() ? "" : " (" + end.detail + ")")
               : end.what == What::kTimedOut
                   ? "  ran past its limit after " + std::to_string(took) + " ms and was ended"
               : end.what == What::kClosed
                   ? "  was ended after " + std::to_string(took) + " ms: the tool was closed" +
                         (end.status > 0 ? " (ended by signal " + std::to_string(end.status) + ")"
                                         : std::string())
               : end.what == What::kCrashed ? "  crashed (" + ending::ExceptionCode(end.status) +
                                                  ") after " + std::to_string(took) + " ms"
                                            : "  ended with status " + std::to_string(end.status) +
                                                  " after " + std::to_string(took) + " ms");
  if (printed > 0) {
    runlog::Note("  printed " + std::to_string(printed) + " bytes:");
    runlog::Text(host::ConsoleToUtf8(capture_->Kept(before, runlog::kStepTextBytes)),
                 runlog::kStepTextBytes);
  }
  runlog::Flush();
  return end;
}

std::string StepRunner::ReadCapture(size_t capacity) {
  if (!capture_) return std::string();
  return capture_->Read(capacity);
}
