#pragma once

#include <array>
#include <vector>

#include "base/run_config.h"

namespace taviko {

// Every number that each slot's pick can draw at some time of day, found by
// running the pick's own steps (clock reading, seeding, the slot's draw, the
// product with the count) for every clock value from 00:00:00.00 to
// 23:59:59.99. The numbers are those before a count of zero stores 0: they
// are what the source names carry. At most 65536 per slot, since the
// seeding keeps 16 bits of the clock value.
struct PossibleDraws {
  std::array<std::vector<float>, kSlotCount> numbers;  // ascending, distinct
};

PossibleDraws DrawsForCounts(const std::array<float, kSlotCount>& counts);

}  // namespace taviko
