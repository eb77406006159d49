#pragma once

#include <stdexcept>

#include "platform/clock.h"

namespace taviko {

// A clock for the tests that always reads `time`. A broken clock throws
// std::logic_error, standing for a fault no regime takes.
class MemoryClock final : public Clock {
 public:
  TimeOfDay Now() override {
    if (broken) throw std::logic_error("clock out of order");
    return time;
  }

  TimeOfDay time{10, 20, 30, 40};
  bool broken = false;
};

}  // namespace taviko
