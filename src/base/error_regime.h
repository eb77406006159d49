#pragma once

#include <new>

#include "base/run_error.h"

namespace taviko {

enum class ErrorRegime {
  kNone,               // before the first regime is set: every error is fatal
  kReportAndStop,      // the configuration report, then the end of the run
  kIgnoreAndContinue,  // the failing step is abandoned, the run goes on
};

// Holds the regime in force and runs the abandonable steps under it.
class StepRunner {
 public:
  void Set(ErrorRegime regime) { regime_ = regime; }
  ErrorRegime regime() const { return regime_; }

  // Runs one step. Under kIgnoreAndContinue a RunError (or memory running
  // out) raised by the step ends just that step and is dropped; under any
  // other regime it propagates.
  template <typename Step>
  void RunStep(Step&& step) {
    try {
      step();
    } catch (const RunError&) {
      if (regime_ != ErrorRegime::kIgnoreAndContinue) throw;
    } catch (const std::bad_alloc&) {
      if (regime_ != ErrorRegime::kIgnoreAndContinue) throw;
    }
  }

 private:
  ErrorRegime regime_ = ErrorRegime::kNone;
};

}  // namespace taviko
