/*
 * Replays the pick for every hundredth of a second in a day, 8,640,000 clock values in all. A
 * first pass keeps one clock value for each distinct seed, and a second draws for every slot from
 * those alone.
 */
#include "check/variant_numbers.h"

#include <algorithm>
#include <bitset>
#include <cstdint>

#include "rotation/random_pick.h"

namespace taviko {

PossibleDraws DrawsForCounts(const std::array<float, kSlotCount>& counts) {
  // Clock values that seed alike draw alike: one clock value per seed.
  constexpr std::size_t kSeeds = 1u << 16;
  std::bitset<kSeeds> seen;
  std::vector<float> clock_values;
  for (int hour = 0; hour < 24; ++hour) {
    for (int minute = 0; minute < 60; ++minute) {
      for (int second = 0; second < 60; ++second) {
        for (int hundredths = 0; hundredths < 100; ++hundredths) {
          float t = ClockSeconds({hour, minute, second, hundredths});
          RandomSource source;
          source.SeedFromDouble(static_cast<double>(t));
          // The key must stay below 65536, since the bitset throws for a larger index.
          std::uint32_t seed = source.state() >> 8;
          if (seen.test(seed)) continue;
          seen.set(seed);
          clock_values.push_back(t);
        }
      }
    }
  }
  PossibleDraws draws;
  for (float t : clock_values) {
    RandomSource source;
    source.SeedFromDouble(static_cast<double>(t));
    // All slots draw in turn from one source, so slot order decides which random number each gets.
    for (std::size_t k = 0; k < kSlotCount; ++k)
      draws.numbers[k].push_back(DrawnNumber(source.Next(), counts[k]));
  }
  for (std::vector<float>& numbers : draws.numbers) {
    // std::unique drops only neighbouring duplicates, so the sort has to come first.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  }
  return draws;
}

}  // namespace taviko
