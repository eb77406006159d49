#pragma once

#include <new>
#include <utility>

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
    RunStep(std::forward<Step>(step), [](ErrorKind) {});
  }

  // As above; when the step is abandoned, `on_abandon` is called with the
  // kind of the error (kOutOfMemory for memory running out); whatever it
  // throws is dropped, so that saying a failure never fails the run.
  template <typename Step, typename OnAbandon>
  void RunStep(Step&& step, OnAbandon&& on_abandon) {
    try {
      step();
    } catch (const RunError& error) {
      if (regime_ != ErrorRegime::kIgnoreAndContinue) throw;
      Abandoned(on_abandon, error.kind());
    } catch (const std::bad_alloc&) {
      if (regime_ != ErrorRegime::kIgnoreAndContinue) throw;
      Abandoned(on_abandon, ErrorKind::kOutOfMemory);
    }
  }

 private:
  template <typename OnAbandon>
  static void Abandoned(OnAbandon& on_abandon, ErrorKind kind) noexcept {
    try {
      on_abandon(kind);
    } catch (...) {
      // Nothing more can be said.
    }
  }

  ErrorRegime regime_ = ErrorRegime::kNone;
};

}  // namespace taviko
