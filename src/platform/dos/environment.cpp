#include "platform/environment.h"

#include <cstdint>

#include "platform/dos/support.h"

namespace taviko {
namespace {

constexpr std::uint32_t kEnvironmentSegmentOffset = 0x2C;
constexpr std::uint32_t kCommandTailOffset = 0x81;
constexpr std::uint32_t kPspSize = 0x100;
// An environment is at most 32 KB.
constexpr std::uint32_t kMaxEnvironment = 32768;

const char* InPsp(std::uint32_t offset) {
  return static_cast<const char*>(dos::RealPointer(dos::PspSegment())) + offset;
}

}  // namespace

// The strings of the environment segment named in the PSP, in order, up to
// the empty string that ends them.
std::vector<std::string> EnvironmentStrings() {
  std::vector<std::string> strings;
  std::uint16_t segment;
  __builtin_memcpy(&segment, InPsp(kEnvironmentSegmentOffset), sizeof segment);
  if (segment == 0) return strings;
  const char* block = static_cast<const char*>(dos::RealPointer(segment));
  std::uint32_t at = 0;
  while (at < kMaxEnvironment && block[at] != '\0') {
    std::string entry;
    while (at < kMaxEnvironment && block[at] != '\0') entry.push_back(block[at++]);
    ++at;
    strings.push_back(std::move(entry));
  }
  return strings;
}

// The bytes from offset 81h of the PSP up to the first carriage return or
// NUL; the length byte at 80h is not consulted. `argc` and `argv` are not
// used.
std::string CommandTail(int, char**) {
  std::string tail;
  for (std::uint32_t at = kCommandTailOffset; at < kPspSize; ++at) {
    char byte = *InPsp(at);
    if (byte == '\r' || byte == '\0') break;
    tail.push_back(byte);
  }
  return tail;
}

}  // namespace taviko
