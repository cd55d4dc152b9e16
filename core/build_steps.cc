#include "core/build_steps.h"

#include "platform/host.h"

namespace build {

Result RunSteps(StepRunner* runner, const std::vector<Step>& steps,
                const std::function<void(size_t)>& passed, const std::function<bool()>& closed,
                const std::function<void(size_t)>& starting) {
  Result result;
  bool earlier_failed = false;  // an unjudged step before this one failed
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    if (starting) starting(i);
    const bool failed = runner->Run(step.command, step.limit_ms).Failed();
    if (closed && closed()) {
      result.stopped = true;
      return result;
    }
    if (!step.judged) {
      earlier_failed = earlier_failed || failed;
      continue;
    }
    bool ok = !failed && !earlier_failed;
    earlier_failed = false;
    if (ok && !step.output.empty() && !host::FileExists(step.output)) {
      runner->OutputMissing(step.command, step.output);
      ok = false;
    }
    if (!ok) {
      result.failed = i;
      result.report = runner->FailureReport(step.report_capacity);
      return result;
    }
    if (passed) passed(i);
  }
  result.built = true;
  return result;
}

}  // namespace build
