#include "rotation/random_pick.h"

#include <cmath>
#include <cstring>

#include "base/number_text.h"
#include "base/text.h"
#include "rotation/failure_notes.h"
#include "rotation/slot_file_names.h"

namespace taviko {

float RandomSource::Next() {
  const std::uint64_t product = std::uint64_t{state_} * kRandomMultiplier + kRandomIncrement;
  state_ = static_cast<std::uint32_t>(product % kRandomModulus);
  return static_cast<float>(state_) / static_cast<float>(kRandomModulus);
}

void RandomSource::SeedFromDouble(double seed) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &seed, sizeof bits);
  const std::uint32_t w1 = static_cast<std::uint32_t>(bits >> 32) & 0xFFFF;
  const std::uint32_t w2 = static_cast<std::uint32_t>(bits >> 48) & 0xFFFF;
  const std::uint32_t w = w1 ^ w2;
  state_ = (w << 8) | (state_ & 0xFF);
}

float ClockSeconds(const TimeOfDay& time) {
  const long hundredths =
      ((time.hour * 60L + time.minute) * 60L + time.second) * 100L + time.hundredths;
  return static_cast<float>(static_cast<double>(hundredths) / 100.0);
}

namespace {

// The single next to a finite `value` other than 0, upward or downward: what
// std::nextafter gives there, without the maths library for one call.
float NextSingle(float value, bool upward) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  bits = (value > 0.0f) == upward ? bits + 1 : bits - 1;
  std::memcpy(&value, &bits, sizeof bits);
  return value;
}

}  // namespace

float DrawnNumber(float r, float count) {
  // Two singles multiply exactly in a double, and the floor of a double is
  // a double.
  const double floor_x = std::floor(static_cast<double>(r) * static_cast<double>(count));
  if (std::fabs(floor_x) < 0x1p53) return static_cast<float>(floor_x + 1.0);
  // Beyond 2^53 the sum has no double. floor(x) then lies on a single, on the
  // midpoint between two, or more than 1 away from both; adding 1 changes the
  // rounding only from a midpoint, and there it decides for the upper single.
  const float nearest = static_cast<float>(floor_x);
  const double nearest_value = static_cast<double>(nearest);
  if (nearest_value == floor_x) return nearest;
  const float other = NextSingle(nearest, nearest_value < floor_x);
  const double other_value = static_cast<double>(other);
  if (floor_x - nearest_value != other_value - floor_x) return nearest;
  return nearest_value > other_value ? nearest : other;
}

std::string VariantNumberText(float drawn) { return TrimLeadingBlanks(StringForm(drawn)); }

void PickVariants(RunConfig& config, RandomSource& source, float clock_value, StepRunner& steps,
                  Diagnostics& diagnostics) {
  source.SeedFromDouble(static_cast<double>(clock_value));
  int k = 0;
  for (RotationSlot& slot : config.slots) {
    ++k;
    slot.chosen_number = DrawnNumber(source.Next(), slot.available_count);
    slot.number_text = VariantNumberText(slot.chosen_number);
    steps.RunStep(
        [&] {
          slot.source_name = VariantFileName(config.base_path, slot.number_text, slot.extension);
        },
        [&](ErrorKind kind) {
          diagnostics.Say(
              JoinParts({"slot ", std::to_string(k),
                         ": the chosen variant's name is not built: ", PlainReason(kind)}));
        });
    if (slot.available_count == 0.0f) slot.chosen_number = 0.0f;
  }
}

}  // namespace taviko
