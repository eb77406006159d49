#include "platform/clock.h"

#include "platform/dos/support.h"

namespace taviko {
namespace {

// The DOS time of day (int 21h AH=2Ch).
class DosClock final : public Clock {
 public:
  TimeOfDay Now() override {
    dos::RealModeRegisters registers = dos::Int21(0x2C00);
    return TimeOfDay{
        static_cast<int>((registers.ecx >> 8) & 0xFF), static_cast<int>(registers.ecx & 0xFF),
        static_cast<int>((registers.edx >> 8) & 0xFF), static_cast<int>(registers.edx & 0xFF)};
  }
};

}  // namespace

std::unique_ptr<Clock> OpenSystemClock() { return std::make_unique<DosClock>(); }

}  // namespace taviko
