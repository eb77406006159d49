#pragma once

#include <cstdint>

namespace taviko {

// digits * 10^exponent correctly rounded to double precision (to nearest,
// ties to even), subnormals included: the value strtod gives for the same
// decimal. Infinity when it is beyond the largest double. Exact for any
// `digits` and for exponents from -400 to 400; beyond them the result is 0
// or infinity (when digits is not 0), as it is for every decimal there.
double DecimalToDouble(std::uint64_t digits, int exponent);

}  // namespace taviko
