#include "run/decimal_to_double.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <ostream>

namespace taviko {
namespace {

struct ConversionCase {
  std::uint64_t digits;
  int exponent;
  std::uint64_t bits;  // of the expected double
};

void PrintTo(const ConversionCase& c, std::ostream* out) { *out << c.digits << "e" << c.exponent; }

class DecimalToDoubleTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(DecimalToDoubleTest, RoundsToNearestEven) {
  EXPECT_EQ(std::bit_cast<std::uint64_t>(DecimalToDouble(GetParam().digits, GetParam().exponent)),
            GetParam().bits)
      << GetParam().digits << "e" << GetParam().exponent;
}

// Each case sits where rounding decides: exact halfway points between two
// doubles, just past them, and the edges of the subnormal and finite ranges.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecimalToDoubleTest,
    ::testing::Values(ConversionCase{0, 0, 0}, ConversionCase{0, 400, 0},
                      ConversionCase{1, 0, 0x3FF0000000000000},
                      ConversionCase{1, -1, 0x3FB999999999999A},
                      // 2^53 + 1 and 2^53 + 3: ties, to the even neighbour
                      ConversionCase{9007199254740993, 0, 0x4340000000000000},
                      ConversionCase{9007199254740995, 0, 0x4340000000000002},
                      // the largest double, and the first decimal that rounds past it
                      ConversionCase{17976931348623157, 292, 0x7FEFFFFFFFFFFFFF},
                      ConversionCase{17976931348623159, 292, 0x7FF0000000000000},
                      // half the smallest subnormal goes to 0, a hair more to it
                      ConversionCase{24703282292062327, -340, 0},
                      ConversionCase{24703282292062328, -340, 1},
                      ConversionCase{49406564584124654, -340, 1},
                      // the largest subnormal and the smallest normal
                      ConversionCase{22250738585072009, -324, 0x000FFFFFFFFFFFFF},
                      ConversionCase{22250738585072014, -324, 0x0010000000000000},
                      ConversionCase{18446744073709551615u, 0, 0x43F0000000000000},
                      ConversionCase{1, 401, 0x7FF0000000000000},
                      ConversionCase{18446744073709551615u, -401, 0}));

}  // namespace
}  // namespace taviko
