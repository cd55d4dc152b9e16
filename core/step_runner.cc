#include "core/step_runner.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/command_line.h"
#include "core/texts.h"
#include "platform/host.h"
#include "platform/run_log.h"

void Capture::Append(const char* bytes, size_t count) {
  std::lock_guard<std::mutex> guard(lock_);
  written_ += count;
  if (bytes_.size() < kKept) bytes_.append(bytes, std::min(count, kKept - bytes_.size()));
}

size_t Capture::Written() {
  std::lock_guard<std::mutex> guard(lock_);
  return written_;
}

std::string Capture::Kept(size_t from, size_t count) {
  std::lock_guard<std::mutex> guard(lock_);
  return from < bytes_.size() ? bytes_.substr(from, count) : std::string();
}

std::string Capture::Read(size_t capacity) {
  std::lock_guard<std::mutex> guard(lock_);
  if (capacity == 0) return std::string();
  const size_t count = std::min(capacity - 1, bytes_.size() - read_);
  std::string text = bytes_.substr(read_, count);
  read_ += count;
  const size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return text;
}

namespace {

// The file name of the program that begins a command line, as the pupil knows it.
std::string ProgramName(const std::string& command_line) {
  const std::vector<std::string> args = SplitCommandLine(command_line);
  if (args.empty()) return std::string();
  const size_t slash = args[0].find_last_of("\\/");
  return slash == std::string::npos ? args[0] : args[0].substr(slash + 1);
}

}  // namespace

void StepRunner::Begin() {
  capture_ = std::make_unique<Capture>();
  failed_program_.clear();
  missing_output_.clear();
  output_path_too_long_ = false;
}

StepOutcome StepRunner::Run(const std::string& command_line, unsigned long limit_ms) {
  if (!capture_) Begin();
  const size_t before = capture_->Written();
  runlog::Note("step: " + host::ConsoleToUtf8(command_line));
  runlog::Note(
      "  in " + host::ConsoleToUtf8(host::CurrentFolder()) + ", limit " +
      (limit_ms == process::kInfinite ? std::string("none") : std::to_string(limit_ms) + " ms"));
  const unsigned long long started = host::Milliseconds();
  const StepOutcome outcome{process::RunChild(command_line, limit_ms, capture_.get())};
  const unsigned long long took = host::Milliseconds() - started;
  last_step_printed_ = capture_->Written() > before;
  runlog::Note(!outcome.started ? "  could not be started"
               : outcome.timed_out
                   ? "  ran past its limit after " + std::to_string(took) + " ms and was ended"
                   : "  ended with status " + std::to_string(outcome.exit_code) + " after " +
                         std::to_string(took) + " ms");
  const size_t printed = capture_->Written() - before;
  if (printed > 0) {
    runlog::Note("  printed " + std::to_string(printed) + " bytes:");
    runlog::Text(host::ConsoleToUtf8(capture_->Kept(before, runlog::kStepTextBytes)),
                 runlog::kStepTextBytes);
  }
  runlog::Flush();
  if (outcome.Failed()) {
    failed_printed_ = last_step_printed_;
    missing_output_.clear();
    failed_program_ = ProgramName(command_line);
    failed_outcome_ = outcome;
    failed_limit_ = limit_ms;
  }
  return outcome;
}

std::string StepRunner::ReadCapture(size_t capacity) {
  if (!capture_) return std::string();
  return capture_->Read(capacity);
}

void StepRunner::OutputMissing(const std::string& command_line, const std::string& output) {
  failed_program_ = ProgramName(command_line);
  failed_printed_ = last_step_printed_;
  missing_output_ = host::NativePath(output);  // as the pupil's system writes paths
  runlog::Note("  left no file " + host::ConsoleToUtf8(missing_output_));
  output_path_too_long_ = missing_output_.size() > host::LongestPath();
}

std::string StepRunner::FailureReport(size_t capacity) {
  std::string text = ReadCapture(capacity);
  if (text.empty() && !problem_.empty()) return problem_.substr(0, capacity ? capacity - 1 : 0);
  // A path too long to open is no fault of the program: said even after its own words.
  const bool too_long = !missing_output_.empty() && output_path_too_long_;
  if (failed_program_.empty() || (failed_printed_ && !too_long)) return text;
  if (!text.empty() && text.back() != '\n') text += '\n';
  const std::string program = failed_program_.substr(0, 600);
  char line[1024];
  if (too_long) {
    // The path's end, which names the file.
    const std::string tail = missing_output_.size() > 300
                                 ? "..." + missing_output_.substr(missing_output_.size() - 297)
                                 : missing_output_;
    std::snprintf(line, sizeof line, host::ConsoleText(kOutputPathTooLong).c_str(), program.c_str(),
                  tail.c_str(), host::LongestPath());
  } else if (!missing_output_.empty()) {
    std::snprintf(line, sizeof line, host::ConsoleText(kProgramLeftNoOutput).c_str(),
                  program.c_str(), missing_output_.substr(0, 300).c_str());
  } else if (!failed_outcome_.started) {
    std::snprintf(line, sizeof line, host::ConsoleText(kCannotStartProgram).c_str(),
                  program.c_str());
  } else if (failed_outcome_.timed_out) {
    std::snprintf(line, sizeof line, host::ConsoleText(kProgramTimedOut).c_str(), program.c_str(),
                  failed_limit_);
  } else {
    std::snprintf(line, sizeof line, host::ConsoleText(kProgramFailedSilently).c_str(),
                  program.c_str(), failed_outcome_.exit_code);
  }
  return text + line;
}
