/*
 * Runs ParseNumberText over tables of texts, one parameterised test for texts that have a value
 * and one for texts that must raise a RunError. The based, decimal and type-mark tables share the
 * same value test. Many rows come in pairs on the two sides of a limit, so a changed limit usually
 * touches both rows.
 */
#include "run/number_rules.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <ostream>
#include <string>

#include "base/run_error.h"

namespace taviko {
namespace {

struct ValueCase {
  std::string text;
  float value;
};

// GoogleTest would print the bytes of a case, its padding included.
void PrintTo(const ValueCase& c, std::ostream* out) { *out << testing::PrintToString(c.text); }

class NumberValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(NumberValueTest, ReadsValue) {
  const ValueCase& c = GetParam();
  float value = ParseNumberText(c.text);
  // The comparison is exact, with no tolerance, because rounding to the nearest single is part of
  // the contract under test.
  EXPECT_EQ(c.value, value) << "text [" << c.text << "]";
  // 0.0f == -0.0f holds, so the comparison above cannot tell the two zeros apart. The sign bit
  // does: "-0" must give +0, while "-1E-50" has a nonzero digit and must underflow to -0.
  EXPECT_EQ(std::signbit(c.value), std::signbit(value)) << "sign of [" << c.text << "]";
}

// &H8000 is 32768, below 65536, so it wraps to 32768 - 65536 = -32768, while &H10000 stays 65536.
// The last two rows show that the prefix does not count towards the 255 characters: after 255
// zeros the 1 is character 256 and is ignored, after 254 it is character 255 and counts.
INSTANTIATE_TEST_SUITE_P(
    Based, NumberValueTest,
    ::testing::Values(ValueCase{"&H10", 16.0f}, ValueCase{"&h1f", 31.0f},
                      ValueCase{"&HFFFF", -1.0f}, ValueCase{"&H8000", -32768.0f},
                      ValueCase{"&H7FFF", 32767.0f}, ValueCase{"&H10000", 65536.0f},
                      ValueCase{"&HFFFFFFFF", -1.0f}, ValueCase{"&H80000000", -2147483648.0f},
                      ValueCase{"&O17", 15.0f}, ValueCase{"&o777", 511.0f}, ValueCase{"&17", 15.0f},
                      ValueCase{"&8", 0.0f},  // 8 is no octal digit
                      ValueCase{"&H", 0.0f}, ValueCase{"&", 0.0f}, ValueCase{"&H-0", 0.0f},
                      ValueCase{"&H+1A", 26.0f}, ValueCase{"&H1G", 1.0f}, ValueCase{"&O19", 1.0f},
                      ValueCase{"\t\n&H10", 16.0f},
                      ValueCase{"&H00000000000000000001", 1.0f},  // leading zeros stay in 32 bits
                      ValueCase{"&H7FFF%", 32767.0f}, ValueCase{"&H7FFFFFFF&", 2147483647.0f},
                      ValueCase{"&HFFFF!", -1.0f}, ValueCase{"&HFFFF#", -1.0f},
                      ValueCase{"&HFFFF@", -1.0f}, ValueCase{"&H%", 0.0f},
                      ValueCase{"&H" + std::string(255, '0') + "1", 0.0f},
                      ValueCase{"&H" + std::string(254, '0') + "1", 1.0f}));

// Leading tabs are skipped before counting starts, so 250 of them leave "12" whole. Tabs between
// digits do count: with 253 the 2 is character 255, with 254 it is character 256 and is lost. The
// row with 249 zeros has 1 + 249 + 5 = 255 characters, just short enough for its whole exponent to
// be read.
INSTANTIATE_TEST_SUITE_P(
    Decimal, NumberValueTest,
    ::testing::Values(
        ValueCase{"3", 3.0f}, ValueCase{"-3", -3.0f}, ValueCase{"+3", 3.0f}, ValueCase{"2.5", 2.5f},
        ValueCase{".5", 0.5f}, ValueCase{"5.", 5.0f}, ValueCase{"1\t2", 12.0f},
        ValueCase{"1\n2", 12.0f}, ValueCase{"1\r2", 12.0f}, ValueCase{"- 1 . 5", -1.5f},
        ValueCase{"\n\t 7", 7.0f}, ValueCase{"1E3", 1000.0f}, ValueCase{"1e3", 1000.0f},
        ValueCase{"1D3", 1000.0f}, ValueCase{"1d-2", 0.01f}, ValueCase{"25E-1", 2.5f},
        ValueCase{"1E+2", 100.0f}, ValueCase{"3E", 3.0f}, ValueCase{"3EX", 3.0f},
        ValueCase{"3E+", 3.0f}, ValueCase{"3abc", 3.0f}, ValueCase{"2.5.1", 2.5f},
        ValueCase{"3\"", 3.0f}, ValueCase{"three", 0.0f}, ValueCase{"\"3\"", 0.0f},
        ValueCase{"", 0.0f}, ValueCase{"-", 0.0f}, ValueCase{".", 0.0f}, ValueCase{"E5", 0.0f},
        ValueCase{"-X", 0.0f}, ValueCase{"-0", 0.0f}, ValueCase{"-0.0", 0.0f},
        ValueCase{"-0E5", 0.0f}, ValueCase{"0E99999999", 0.0f}, ValueCase{"1E-50", 0.0f},
        ValueCase{"-1E-50", -0.0f}, ValueCase{"1E-99999999", 0.0f},
        ValueCase{"0.000123", 0.000123f}, ValueCase{"3.4028235E38", FLT_MAX},
        ValueCase{"3.40282356E38", FLT_MAX}, ValueCase{"1.17549435E-38", FLT_MIN},
        ValueCase{"1E-45", 1e-45f}, ValueCase{"0.1", 0.1f}, ValueCase{"16777217", 16777216.0f},
        // Rounded to double first: this lies a hair above the tie between 1
        // and the next single, but its double is the tie, which goes to even.
        ValueCase{"1.000000059604644776", 1.0f},
        // Only 19 significant digits count: all digits would round up.
        ValueCase{"1.000000059604644886412927462515654042363166809082032", 1.0f},
        ValueCase{"12345678901234567890123", static_cast<float>(1.234567890123456789e22)},
        ValueCase{"0000000000000000000000000000042", 42.0f},
        ValueCase{"1" + std::string(249, '0') + "E-249", 1.0f},
        ValueCase{std::string(250, '\t') + "12", 12.0f},
        ValueCase{"1" + std::string(253, '\t') + "2", 12.0f},
        ValueCase{"1" + std::string(254, '\t') + "2", 1.0f}));

// The range of a mark is checked on the signed value of a decimal number, so the negative end
// reaches one step further: -32768% passes although 32768 is over the limit. A mark with no digits
// before it reads as 0.
INSTANTIATE_TEST_SUITE_P(
    TypeMarks, NumberValueTest,
    ::testing::Values(ValueCase{"3%", 3.0f}, ValueCase{"-32768%", -32768.0f},
                      ValueCase{"32767%", 32767.0f}, ValueCase{"40000&", 40000.0f},
                      ValueCase{"-2147483648&", -2147483648.0f}, ValueCase{"2.5!", 2.5f},
                      ValueCase{"2.5#", 2.5f}, ValueCase{"1E3!", 1000.0f},
                      ValueCase{"1.2345@", 1.2345f},
                      ValueCase{"922337203685477.5807@", static_cast<float>(922337203685477.5807)},
                      ValueCase{"-922337203685477.5808@",
                                static_cast<float>(-922337203685477.5808)},
                      ValueCase{"%", 0.0f}, ValueCase{"@", 0.0f}, ValueCase{"-%", 0.0f},
                      ValueCase{"3%x", 3.0f}, ValueCase{"3$", 3.0f}, ValueCase{"3 %", 3.0f}));

struct ErrorCase {
  std::string text;
  ErrorKind kind;
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << testing::PrintToString(c.text); }

class NumberErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(NumberErrorTest, Raises) {
  const ErrorCase& c = GetParam();
  // A try block gives access to the caught error, whose kind is checked below. If nothing is
  // thrown, the failure also shows the value that was read. An exception of another type leaves
  // the body and fails the test in GoogleTest.
  try {
    float value = ParseNumberText(c.text);
    ADD_FAILURE() << "[" << c.text << "] read as " << value;
  } catch (const RunError& error) {
    EXPECT_EQ(c.kind, error.kind()) << "text [" << c.text << "]";
  }
}

// &O40000000000 is 4 * 8^10 = 2^32, the first value that needs 33 bits. &H8000% overflows although
// &H8000 alone is -32768, because the mark looks at the unsigned 32768. The row with 250 zeros has
// 1 + 250 + 5 = 256 characters, so its final 0 is cut and 1E250 is scaled by E-25 to 1E225, far
// over single precision. A point or exponent letter is enough for "%" to refuse the text, even
// without digits.
INSTANTIATE_TEST_SUITE_P(
    All, NumberErrorTest,
    ::testing::Values(
        ErrorCase{"&H100000000", ErrorKind::kOverflow},
        ErrorCase{"&O40000000000", ErrorKind::kOverflow},
        ErrorCase{"&H-1", ErrorKind::kIllegalFunctionCall},
        ErrorCase{"&-5", ErrorKind::kIllegalFunctionCall},
        ErrorCase{"&HFFFF%", ErrorKind::kOverflow}, ErrorCase{"&H8000%", ErrorKind::kOverflow},
        ErrorCase{"&H80000000&", ErrorKind::kOverflow}, ErrorCase{"1E39", ErrorKind::kOverflow},
        ErrorCase{"-1E39", ErrorKind::kOverflow}, ErrorCase{"1E400", ErrorKind::kOverflow},
        ErrorCase{"3.4028236E38", ErrorKind::kOverflow},
        // Exactly halfway between the largest single and the next power of
        // two: the tie goes to even, past the largest single.
        ErrorCase{"340282356779733661637539395458142568448", ErrorKind::kOverflow},
        ErrorCase{"1" + std::string(60, '0'), ErrorKind::kOverflow},
        // The 256th character is not looked at: the exponent reads as -25.
        ErrorCase{"1" + std::string(250, '0') + "E-250", ErrorKind::kOverflow},
        ErrorCase{"2.5%", ErrorKind::kIllegalFunctionCall},
        ErrorCase{"3.%", ErrorKind::kIllegalFunctionCall},
        ErrorCase{"1E3%", ErrorKind::kIllegalFunctionCall},
        ErrorCase{"E%", ErrorKind::kIllegalFunctionCall},
        ErrorCase{".%", ErrorKind::kIllegalFunctionCall}, ErrorCase{"40000%", ErrorKind::kOverflow},
        ErrorCase{"-32769%", ErrorKind::kOverflow}, ErrorCase{"2147483648&", ErrorKind::kOverflow},
        ErrorCase{"1.5&", ErrorKind::kIllegalFunctionCall},
        ErrorCase{"1.23456@", ErrorKind::kIllegalFunctionCall},
        ErrorCase{"1E2@", ErrorKind::kIllegalFunctionCall},
        ErrorCase{"922337203685477.5808@", ErrorKind::kOverflow},
        ErrorCase{"-922337203685477.5809@", ErrorKind::kOverflow},
        ErrorCase{"10000000000000000@", ErrorKind::kOverflow}));

}  // namespace
}  // namespace taviko
