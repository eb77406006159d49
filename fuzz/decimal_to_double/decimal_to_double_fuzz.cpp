// The decimal conversion of the number rules, checked bit for bit against
// the C library's strtod on the same decimal: the first 8 bytes are the
// digits, the next 2 the exponent (from -420 to 420, past the range where
// the conversion is exact by construction); shorter inputs are padded with
// zeros. Digits beyond 19 decimals are covered too (the conversion takes any
// 64-bit number).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "run/decimal_to_double.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t bytes[10] = {};
  std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
  std::uint64_t digits = 0;
  for (int i = 7; i >= 0; --i) digits = (digits << 8) | bytes[i];
  // Short digit strings (the common case in a configuration) when an 11th
  // byte says so.
  if (size > 10 && data[10] % 4 == 0) digits %= 100000;
  int exponent = static_cast<int>((bytes[8] | (bytes[9] << 8)) % 841) - 420;

  std::string text = std::to_string(digits) + "e" + std::to_string(exponent);
  double expected = std::strtod(text.c_str(), nullptr);
  double converted = taviko::DecimalToDouble(digits, exponent);
  if (std::memcmp(&expected, &converted, sizeof expected) != 0) std::abort();
  return 0;
}
