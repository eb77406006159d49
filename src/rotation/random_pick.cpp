#include "rotation/random_pick.h"

namespace taviko {

// Placeholder until the random pick lands.
float RandomSource::Next() { return 0.0f; }
void RandomSource::SeedFromDouble(double) {}
float ClockSeconds(const TimeOfDay&) { return 0.0f; }
void PickVariants(RunConfig&, RandomSource&, float) {}

}  // namespace taviko
