/*
 * Gives the local time of day from the real-time clock, down to hundredths of a second.
 */
#include "platform/clock.h"

#include <time.h>

namespace taviko {
namespace {

class SystemClock final : public Clock {
 public:
  TimeOfDay Now() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // A leap second's 60 is held at 59; 987654321 ns gives 98 hundredths.
    return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                     static_cast<int>(now.tv_nsec / 10000000)};
  }
};

}  // namespace

std::unique_ptr<Clock> OpenSystemClock() { return std::make_unique<SystemClock>(); }

}  // namespace taviko
