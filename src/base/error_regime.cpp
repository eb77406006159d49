/*
 * Runs a borrowed step and, under kIgnoreAndContinue, swallows a RunError or bad_alloc after
 * telling the optional handler; other exceptions always propagate.
 */
#include "base/error_regime.h"

#include <new>

namespace taviko {
namespace {

void Abandoned(void* on_abandon, void (*abandon)(void*, ErrorKind), ErrorKind kind) noexcept {
  if (abandon == nullptr) return;
  try {
    abandon(on_abandon, kind);
  } catch (...) {
    // Nothing more can be said.
  }
}

}  // namespace

void StepRunner::RunBorrowed(void* step, void (*run)(void*), void* on_abandon,
                             void (*abandon)(void*, ErrorKind)) {
  try {
    run(step);
  } catch (const RunError& error) {
    // The regime is read after the failure, so a change made by the step itself already counts.
    if (regime_ != ErrorRegime::kIgnoreAndContinue) throw;
    Abandoned(on_abandon, abandon, error.kind());
  } catch (const std::bad_alloc&) {
    if (regime_ != ErrorRegime::kIgnoreAndContinue) throw;
    Abandoned(on_abandon, abandon, ErrorKind::kOutOfMemory);
  }
}

}  // namespace taviko
