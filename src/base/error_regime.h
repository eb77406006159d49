#pragma once

#include <memory>
#include <type_traits>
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
    RunBorrowed(Borrow(step), &Call<Step>, nullptr, nullptr);
  }

  // As above; when the step is abandoned, `on_abandon` is called with the
  // kind of the error (kOutOfMemory for memory running out); whatever it
  // throws is dropped, so that saying a failure never fails the run.
  template <typename Step, typename OnAbandon>
  void RunStep(Step&& step, OnAbandon&& on_abandon) {
    RunBorrowed(Borrow(step), &Call<Step>, Borrow(on_abandon), &Call<OnAbandon, ErrorKind>);
  }

 private:
  // The steps and their abandon handlers are borrowed for the one call, so
  // that the catching lives in one function for every kind of step.
  template <typename Callable>
  static void* Borrow(Callable& callable) {
    return const_cast<void*>(static_cast<const void*>(std::addressof(callable)));
  }
  template <typename Callable, typename... Args>
  static void Call(void* callable, Args... args) {
    (*static_cast<std::remove_reference_t<Callable>*>(callable))(args...);
  }

  void RunBorrowed(void* step, void (*run)(void*), void* on_abandon,
                   void (*abandon)(void*, ErrorKind));

  ErrorRegime regime_ = ErrorRegime::kNone;
};

}  // namespace taviko
