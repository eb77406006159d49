// CMOVTEST.EXE: runs CMOVcc in every condition and operand form that the
// runtime's emulation decodes (register, memory with base, index and
// displacement, 16-bit operands, a GS segment override), on a processor
// that lacks the instruction, and compares with the conditions worked out
// here. Writes one line per failure and a summary; exit status 1 on a
// failure.
#include <cstdint>
#include <cstdio>

extern "C" {
__thread std::uint32_t cmov_tls_value = 0x7E57;
}

namespace {

// The condition codes of a comparison left - right, in CMOVcc order.
bool Expected(int code, std::int32_t left, std::int32_t right) {
  auto uleft = static_cast<std::uint32_t>(left), uright = static_cast<std::uint32_t>(right);
  std::int64_t wide = static_cast<std::int64_t>(left) - right;
  bool overflow = wide != static_cast<std::int32_t>(uleft - uright);
  bool carry = uleft < uright, zero = left == right;
  bool sign = static_cast<std::int32_t>(uleft - uright) < 0;
  std::uint8_t low = static_cast<std::uint8_t>(uleft - uright);
  bool parity = (__builtin_popcount(low) & 1) == 0;
  bool result[8] = {overflow,
                    carry,
                    zero,
                    carry || zero,
                    sign,
                    parity,
                    sign != overflow,
                    zero || sign != overflow};
  return (code & 1) ? !result[code >> 1] : result[code >> 1];
}

#define CMOV_REGISTER(cc)                                                              \
  [](std::int32_t l, std::int32_t r, std::uint32_t a, std::uint32_t b) {               \
    asm("cmpl %2, %1\n\tcmov" cc " %3, %0" : "+r"(a) : "r"(l), "r"(r), "r"(b) : "cc"); \
    return a;                                                                          \
  }

using Form = std::uint32_t (*)(std::int32_t, std::int32_t, std::uint32_t, std::uint32_t);
const Form kRegisterForms[16] = {
    CMOV_REGISTER("o"), CMOV_REGISTER("no"), CMOV_REGISTER("b"),  CMOV_REGISTER("ae"),
    CMOV_REGISTER("e"), CMOV_REGISTER("ne"), CMOV_REGISTER("be"), CMOV_REGISTER("a"),
    CMOV_REGISTER("s"), CMOV_REGISTER("ns"), CMOV_REGISTER("p"),  CMOV_REGISTER("np"),
    CMOV_REGISTER("l"), CMOV_REGISTER("ge"), CMOV_REGISTER("le"), CMOV_REGISTER("g")};

int failures = 0;

void Check(const char* what, std::uint32_t expected, std::uint32_t got) {
  if (expected == got) return;
  ++failures;
  std::fprintf(stdout, "FAIL %s: expected %x, got %x\r\n", what, expected, got);
}

}  // namespace

int main(int, char**) {
  const std::int32_t kPairs[][2] = {
      {1, 2}, {2, 1}, {5, 5}, {-1, 1}, {0x7FFFFFFF, -1}, {-0x7FFFFFFF - 1, 1}, {3, 0}};
  int count = 0;
  for (int code = 0; code < 16; ++code) {
    for (const auto& pair : kPairs) {
      bool taken = Expected(code, pair[0], pair[1]);
      char what[32];
      std::snprintf(what, sizeof what, "register cc %d %d,%d", code, pair[0], pair[1]);
      Check(what, taken ? 0xBBBB : 0xAAAA, kRegisterForms[code](pair[0], pair[1], 0xAAAA, 0xBBBB));
      ++count;
    }
  }

  // Memory through base + index * 4 + displacement, taken and not taken.
  volatile std::uint32_t table[4] = {10, 20, 30, 40};
  for (std::uint32_t index = 0; index < 3; ++index) {
    std::uint32_t value = 1;
    asm("cmpl $0, %1\n\tcmovel 4(%2,%3,4), %0"
        : "+r"(value)
        : "r"(0), "r"(&table[0]), "r"(index)
        : "cc", "memory");
    Check("memory, taken", table[index + 1], value);
    value = 1;
    asm("cmpl $1, %1\n\tcmovel (%2), %0"
        : "+r"(value)
        : "r"(0), "r"(&table[index])
        : "cc", "memory");
    Check("memory, not taken", 1, value);
    count += 2;
  }

  // Memory relative to ESP, as compiled code addresses its locals.
  std::uint32_t from_stack = 1;
  asm("pushl %2\n\tpushl $0\n\tcmpl $0, %1\n\tcmovel 4(%%esp), %0\n\taddl $8, %%esp"
      : "+r"(from_stack)
      : "r"(0), "r"(0x5AC4u)
      : "cc", "memory");
  Check("ESP-relative", 0x5AC4, from_stack);
  ++count;

  // 16-bit operands keep the upper half of the target.
  std::uint32_t wide = 0x12345678;
  std::uint16_t half = 0xCAFE;
  asm("cmpl $0, %1\n\tcmovew %2, %w0" : "+r"(wide) : "r"(0), "r"(half) : "cc");
  Check("16-bit", 0x1234CAFE, wide);

  // A thread-local variable through GS.
  std::uint32_t from_tls = 0;
  asm("cmpl $0, %1\n\tcmovel %%gs:cmov_tls_value@ntpoff, %0" : "+r"(from_tls) : "r"(0) : "cc");
  Check("GS override", cmov_tls_value, from_tls);
  count += 2;

  std::fprintf(stdout, "%d checks, %d failed\r\n", count, failures);
  return failures == 0 ? 0 : 1;
}
