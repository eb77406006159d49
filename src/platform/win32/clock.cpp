/*
 * Reads the local time from Windows and cuts it to hundredths of a second: 987 milliseconds become
 * 98.
 */
#include "platform/clock.h"

#include <windows.h>

namespace taviko {
namespace {

class SystemClock final : public Clock {
 public:
  TimeOfDay Now() override {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // A second above 59 is held at 59.
    return TimeOfDay{now.wHour, now.wMinute, now.wSecond > 59 ? 59 : now.wSecond,
                     now.wMilliseconds / 10};
  }
};

}  // namespace

std::unique_ptr<Clock> OpenSystemClock() { return std::make_unique<SystemClock>(); }

}  // namespace taviko
