#include "platform/break_guard.h"

#include "platform/dos/support.h"

namespace taviko {

// Ctrl+C (int 23h) and Ctrl+Break (int 1Bh) reach handlers that return at
// once, and DOS checks for Ctrl+C only at console input and output. A child
// gets the user's handlers and setting back (ChildVectors).
struct BreakGuard::Saved {
  dos::RunVector control_c{0x23, dos::IgnoreHandler()};
  dos::RunVector control_break{0x1B, dos::IgnoreHandler()};
  int break_checking = 0;
};

BreakGuard::BreakGuard() : saved_(new Saved) {
  saved_->break_checking = static_cast<int>(dos::Int21(0x3300).edx & 0xFF);
  dos::SetSavedBreakChecking(saved_->break_checking);
  dos::RealModeRegisters registers;
  registers.eax = 0x3301;
  registers.edx = 0;
  dos::Int21(registers);
}

BreakGuard::~BreakGuard() {
  dos::RealModeRegisters registers;
  registers.eax = 0x3301;
  registers.edx = static_cast<std::uint32_t>(saved_->break_checking);
  dos::Int21(registers);
  dos::ClearSavedBreakChecking();
  delete saved_;
}

}  // namespace taviko
