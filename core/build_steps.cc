/*
 * Runs the table in a single loop that carries one piece of state, the failure of an unjudged
 * step, forward to the next judged one, where the build either ends or goes on.
 */
#include "core/build_steps.h"

#include "platform/host.h"
#include "platform/run_log.h"

namespace build {

using ending::Ending;
using ending::What;

// Starts from the ending passed in, so whatever the run recorded there, such as the program's own
// words, stays in the result.
Ending LeftNoFile(const Step& step, Ending ended, const std::string& output) {
  const std::string path = host::NativePath(output);  // as the pupil's system writes paths
  runlog::Note("  left no file " + host::ConsoleToUtf8(path));
  ended.what = host::PathTooLong(path) ? What::kOutputPathTooLong : What::kNoOutput;
  ended.path = path;
  ended.step = step.kind;
  return ended;
}

Ending RunSteps(StepRunner* runner, const std::vector<Step>& steps, const StepCalls& calls) {
  Ending earlier;  // the failure of an unjudged step before this one
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    if (calls.starting) calls.starting(i);
    Ending end = runner->Run(step.command, step.limit_ms);
    end.step = step.kind;
    // Checked before any judging, so a failure during a close is not reported as the build's.
    if (end.what == What::kClosed || (calls.closed && calls.closed()))
      return ending::Of(What::kClosed);
    if (!step.judged) {
      // Of several unjudged failures in a row, the first is kept.
      if (earlier.ok()) earlier = end;
      continue;
    }
    if (!earlier.ok()) {
      // Holds even if this step passed: a compile that exits 1 before a link that leaves its file
      // still ends as kFailed.
      end = earlier;  // what the judged step's own failure follows from
    } else if (end.ok() && !step.output.empty() && !host::FileExists(step.output)) {
      end = LeftNoFile(step, end, step.output);
    }
    earlier = Ending();
    if (!end.ok()) {
      // The capacity is this judged step's, even when the ending is an earlier step's.
      end.report = runner->ReadCapture(step.report_capacity);
      return end;
    }
    if (calls.passed) calls.passed(i);
  }
  return Ending();
}

}  // namespace build
