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

dos::FarPointer FarPointerOf(const void* object) {
  return {dos::OffsetOf(object), dos::SegmentOf(object)};
}

// An environment block on a paragraph of its own: each string ended by a
// NUL, one more NUL at the end.
class EnvironmentBlock {
 public:
  explicit EnvironmentBlock(const std::vector<std::string>& environment) {
    std::size_t size = 1;
    for (const std::string& entry : environment) size += entry.size() + 1;
    storage_.assign(size + 16, '\0');
    std::uint32_t linear = dos::LinearAddress(storage_.data());
    start_ = storage_.data() + ((16 - (linear & 15)) & 15);
    char* out = start_;
    for (const std::string& entry : environment) {
      std::memcpy(out, entry.data(), entry.size());
      out += entry.size() + 1;
    }
  }
  std::uint16_t Segment() const { return dos::SegmentOf(start_); }

 private:
  std::vector<char> storage_;
  char* start_ = nullptr;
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
    std::string tail(1, static_cast<char>(argument_text.size()));
    tail += argument_text;
    tail += '\r';
    EnvironmentBlock block(environment);
    static const char kBlankFcb[37] = {0, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    ExecBlock exec{block.Segment(), FarPointerOf(tail.data()), FarPointerOf(kBlankFcb),
                   FarPointerOf(kBlankFcb)};

    dos::RealModeRegisters registers;
    registers.eax = 0x4B00;
    dos::PointDsDx(registers, host_path.c_str());
    registers.es = dos::SegmentOf(&exec);
    registers.ebx = dos::OffsetOf(&exec);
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
};

}  // namespace

std::unique_ptr<ProcessLauncher> OpenHostLauncher() { return std::make_unique<DosLauncher>(); }

}  // namespace taviko
