#pragma once

#include <cstdint>
#include <string>

#include "base/diagnostics.h"
#include "base/error_regime.h"
#include "base/run_config.h"
#include "platform/clock.h"

namespace taviko {

inline constexpr std::uint32_t kRandomMultiplier = 16598013;
inline constexpr std::uint32_t kRandomIncrement = 12820163;
inline constexpr std::uint32_t kRandomModulus = 16777216;
inline constexpr std::uint32_t kRandomInitialState = 327680;

// A 24-bit linear congruential generator.
class RandomSource {
 public:
  // Advances the state one step; returns state / 2^24, in [0, 1).
  float Next();
  // Replaces bits 8 to 23 of the state with the XOR of the two high 16-bit
  // words of `seed`'s IEEE 754 form; bits 0 to 7 stay.
  void SeedFromDouble(double seed);
  std::uint32_t state() const { return state_; }

 private:
  std::uint32_t state_ = kRandomInitialState;
};

// Seconds since midnight with hundredths, as the nearest single.
float ClockSeconds(const TimeOfDay& time);

// floor(r x count) + 1, with r x count formed exactly and the sum rounded to
// the nearest single (ties to even).
float DrawnNumber(float r, float count);

// The number text of a drawn number: its string form without the leading
// blank ("3", "-1", "7.87121E+07").
std::string VariantNumberText(float drawn);

// Seeds `source` from `clock_value` and gives slots 1 to 5, in order, each
// the next value of the source: its chosen number (floor(r x count) + 1, or 0
// for a count of zero), its number text and its source name (base path,
// number text, ".", extension). Building a source name longer than a text
// can hold raises kStringTooLong inside a step of `steps`; under
// kIgnoreAndContinue that slot's source name is left as it was and the slot
// goes on, and `diagnostics` is told. Nothing else fails.
void PickVariants(RunConfig& config, RandomSource& source, float clock_value, StepRunner& steps,
                  Diagnostics& diagnostics = NoDiagnostics());

}  // namespace taviko
