#include "platform/process_launcher.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/support.h"

namespace taviko {
namespace {

constexpr std::uint16_t kNotEnoughMemory = 8;
constexpr std::size_t kMaxTail = 127;

struct ExecBlock {
  std::uint16_t environment_segment;
  dos::FarPointer command_tail;
  dos::FarPointer first_fcb;
  dos::FarPointer second_fcb;
};
static_assert(sizeof(ExecBlock) == 14);

// Where EXEC's block, the command tail and the blank FCB (drive 0, a name
// of 11 spaces, the rest zero) lie in the second half of the transfer
// buffer; the program's path is in the first.
constexpr std::uint16_t kTailAt = 16, kFcbAt = kTailAt + kMaxTail + 2, kFcbSize = 37;

// A copy of an environment in a DOS memory block of its own (each string
// ended by a NUL, one more NUL at the end), given back when it goes.
class EnvironmentBlock {
 public:
  explicit EnvironmentBlock(const std::vector<std::string>& environment) {
    std::size_t size = 1;
    for (const std::string& entry : environment) size += entry.size() + 1;
    if (size > 0xFFFF) return;
    dos::RealModeRegisters registers;
    registers.eax = 0x4800;
    registers.ebx = static_cast<std::uint32_t>((size + 15) / 16);
    registers = dos::Int21(registers);
    if (registers.Carry()) return;
    segment_ = registers.Ax();
    char* out = static_cast<char*>(dos::RealPointer(segment_));
    for (const std::string& entry : environment) {
      std::memcpy(out, entry.c_str(), entry.size() + 1);
      out += entry.size() + 1;
    }
    *out = '\0';
  }
  ~EnvironmentBlock() {
    if (segment_ == 0) return;
    dos::RealModeRegisters registers;
    registers.eax = 0x4900;
    registers.es = segment_;
    dos::Int21(registers);
  }
  EnvironmentBlock(const EnvironmentBlock&) = delete;
  EnvironmentBlock& operator=(const EnvironmentBlock&) = delete;

  // 0 when DOS had no memory for it.
  std::uint16_t Segment() const { return segment_; }

 private:
  std::uint16_t segment_ = 0;
};

// EXEC (int 21h AX=4B00h) of the program with the argument text as its
// command tail (a length byte, the text, a carriage return) and a copy of
// the given environment. The start-up gave back the memory the program
// does not use, so the child loads into it.
class DosLauncher final : public ProcessLauncher {
 public:
  LaunchOutcome Run(const std::string& host_path, const std::string& argument_text,
                    const std::vector<std::string>& environment) override {
    if (host_path.find('\0') != std::string::npos || argument_text.size() > kMaxTail)
      return {LaunchResult::kCannotStart};
    EnvironmentBlock block(environment);
    if (block.Segment() == 0) return {LaunchResult::kNoMemory};
    dos::RealModeRegisters registers;
    registers.eax = 0x4B00;
    if (!dos::PointDsDx(registers, host_path.c_str())) return {LaunchResult::kCannotStart};
    PutExecBlock(block.Segment(), argument_text);
    registers.es = dos::TransferSegment();
    registers.ebx = dos::SecondHalf();
    {
      dos::ChildVectors child_vectors;
      registers = dos::Int21(registers);
    }
    if (registers.Carry()) {
      return {registers.Ax() == kNotEnoughMemory ? LaunchResult::kNoMemory
                                                 : LaunchResult::kCannotStart};
    }
    // The child's return code (int 21h AH=4Dh).
    return {LaunchResult::kRan, static_cast<int>(dos::Int21(0x4D00).eax & 0xFF)};
  }

 private:
  // EXEC's block, the command tail and a blank FCB (for both FCBs) in the
  // second half of the transfer buffer.
  static void PutExecBlock(std::uint16_t environment_segment, const std::string& argument_text) {
    std::uint16_t at = dos::SecondHalf();
    std::uint16_t segment = dos::TransferSegment();
    char* out = dos::TransferBuffer() + at;
    ExecBlock exec{environment_segment,
                   {static_cast<std::uint16_t>(at + kTailAt), segment},
                   {static_cast<std::uint16_t>(at + kFcbAt), segment},
                   {static_cast<std::uint16_t>(at + kFcbAt), segment}};
    std::memcpy(out, &exec, sizeof exec);
    out[kTailAt] = static_cast<char>(argument_text.size());
    std::memcpy(out + kTailAt + 1, argument_text.data(), argument_text.size());
    out[kTailAt + 1 + argument_text.size()] = '\r';
    std::memset(out + kFcbAt, 0, kFcbSize);
    std::memset(out + kFcbAt + 1, ' ', 11);
  }
};

}  // namespace

std::unique_ptr<ProcessLauncher> OpenHostLauncher() { return std::make_unique<DosLauncher>(); }

}  // namespace taviko
