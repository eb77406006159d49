#pragma once

#include <memory>

namespace taviko {

struct TimeOfDay {
  int hour = 0;        // 0..23
  int minute = 0;      // 0..59
  int second = 0;      // 0..59
  int hundredths = 0;  // 0..99
};

class Clock {
 public:
  virtual ~Clock() = default;
  // The local time of day.
  virtual TimeOfDay Now() = 0;
};

std::unique_ptr<Clock> OpenSystemClock();

}  // namespace taviko
