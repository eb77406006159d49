/*
 * Checks the text forms of singles in two ways: against a table of fixed expectations, and against
 * a second implementation that takes its digits from printf and rounds them with 64-bit integers.
 * The sweeps over exponents, random bit patterns and values near rounding ties all go through one
 * helper, which compares the two forms and then checks length and character set. The generators
 * have fixed seeds, so a failing value turns up again on the next run.
 */
#include "base/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace taviko {
namespace {

// `form` holds the sign character but not the closing blank, which the loop adds for the field
// form.
struct FormCase {
  float value;
  const char* form;
};

// 1234566.5 is held exactly, so its digits 12345665 are a true tie: half up gives 1234567, where
// half to even would give 1234566. 10000000 has the single digit 1 with p = 7, so seven zeros and
// one digit make 8 places before the point, one too many for fixed notation.
TEST(StringFormTest, ValueTable) {
  const FormCase cases[] = {
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {1.0f, " 1"},
      {-1.0f, "-1"},
      {100.0f, " 100"},
      {2.5f, " 2.5"},
      {-12.75f, "-12.75"},
      {0.5f, " .5"},
      {-0.5f, "-.5"},
      {0.1f, " .1"},
      {1.0f / 3.0f, " .3333333"},
      {2.0f / 3.0f, " .6666667"},
      {0.0012f, " .0012"},
      {0.00123456f, " 1.23456E-03"},
      {0.000015f, " .000015"},
      {1e-07f, " .0000001"},
      {1.5e-07f, " 1.5E-07"},
      {1e-08f, " 1E-08"},
      {123456.7f, " 123456.7"},
      {1234566.5f, " 1234567"},
      {1234567.0f, " 1234567"},
      {9999999.0f, " 9999999"},
      {10000000.0f, " 1E+07"},
      {10000005.0f, " 1.000001E+07"},
      {12345678.0f, " 1.234568E+07"},
      {16777216.0f, " 1.677722E+07"},
      {99999992.0f, " 9.999999E+07"},
      {86399.99f, " 86399.99"},
      {std::numeric_limits<float>::max(), " 3.402823E+38"},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
      // Other corners of the cut and the notation.
      {0.12618f, " .12618"},
      {-1234566.5f, "-1234567"},
      {9999999.5f, " 1E+07"},
      {78712096.0f, " 7.87121E+07"},
      {0.7055475115776062f, " .7055475"},
      {0.5334240198135376f, " .533424"},
      {-3.0f, "-3"},
      {1.2e-07f, " 1.2E-07"},
      {0.99999994f, " .9999999"},
      {0.0000012f, " .0000012"},
      {0.00000123f, " 1.23E-06"},
      {1000000.0f, " 1000000"},
      {std::numeric_limits<float>::min(), " 1.175494E-38"},
      {-std::numeric_limits<float>::max(), "-3.402823E+38"},
      {1e20f, " 1E+20"},
      {1e-20f, " 1E-20"},
  };
  for (const FormCase& c : cases) {
    EXPECT_EQ(StringForm(c.value), c.form) << "value " << c.value;
    EXPECT_EQ(FieldForm(c.value), std::string(c.form) + " ") << "value " << c.value;
  }
}

// Only the blank counts: a leading tab stops the trimming, so the blank behind it stays too.
TEST(TrimLeadingBlanksTest, RemovesOnlyLeadingBlanks) {
  const std::pair<std::string, std::string> cases[] = {
      {" 3", "3"},      {"-3", "-3"},       {"   ", ""},       {"", ""},
      {"\t 3", "\t 3"}, {"  a b ", "a b "}, {" \x01", "\x01"},
  };
  for (const auto& [text, trimmed] : cases) EXPECT_EQ(TrimLeadingBlanks(text), trimmed);
}

// A second way to the string form, for the sample below: the exact digits
// from printf (glibc prints a double's exact expansion), then the two
// roundings as integer arithmetic on the leading digits.
std::string ReferenceForm(float value) {
  // Negative zero compares equal to zero, so it leaves here without a sign.
  if (value == 0.0f) return " 0";
  char exact[256];
  // A single has at most 112 significant digits, so the 131 printed here hold all of them and
  // printf rounds nothing.
  std::snprintf(exact, sizeof exact, "%.130e", std::fabs(static_cast<double>(value)));
  std::string digits(1, exact[0]);
  const char* e = std::strchr(exact, 'e');
  // Skips the first digit and the point.
  const char* fraction = exact + 2;
  digits.append(fraction, e);
  int lead_power = std::atoi(e + 1);  // power of ten of the first digit
  // Cuts without rounding. Half up looks at one digit only, the one at index 16, so the rest of
  // the tail cannot matter.
  digits.resize(18, '0');

  // Round half up to 16 digits.
  std::uint64_t n16 = std::stoull(digits.substr(0, 16));
  if (digits[16] >= '5') ++n16;
  // Sixteen nines rounded up become 10^16, which has 17 digits. Dividing by ten restores the 16
  // digits that the divisions below count on, and the power of the first digit moves up instead.
  if (n16 == 10000000000000000ULL) {
    n16 /= 10;
    ++lead_power;
  }
  // Round half up to 7 digits.
  std::uint64_t n7 = n16 / 1000000000ULL;
  // The eighth of the 16 digits decides. For 16777216, n16 is 1677721600000000, n7 is 1677721 and
  // the eighth digit is 6, so n7 becomes 1677722.
  if ((n16 / 100000000ULL) % 10 >= 5) ++n7;
  if (n7 == 10000000ULL) {
    n7 /= 10;
    ++lead_power;
  }
  std::string d = std::to_string(n7);
  while (d.size() > 1 && d.back() == '0') d.pop_back();
  const int k = static_cast<int>(d.size());
  // The power of the last digit left after the zeros are dropped. For 0.0012, d is "12",
  // lead_power is -3 and p is -4; two zeros after the point then give ".0012".
  const int p = lead_power - k + 1;

  std::string body;
  if (std::abs(p) <= 7 && p + k <= 7) {
    if (lead_power < 0) {
      body = "." + std::string(static_cast<std::size_t>(-lead_power - 1), '0') + d;
    } else if (p >= 0) {
      body = d + std::string(static_cast<std::size_t>(p), '0');
    } else {
      // The point goes behind the digit of power 0: for 123456.7, lead_power is 5 and the point is
      // inserted at index 6.
      body = d;
      body.insert(static_cast<std::size_t>(lead_power + 1), ".");
    }
  } else {
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%c%02d", lead_power < 0 ? '-' : '+',
                  std::abs(lead_power));
    body = d.substr(0, 1) + (k > 1 ? "." + d.substr(1) : "") + exponent;
  }
  return (value < 0 ? "-" : " ") + body;
}

void ExpectAgreesWithReference(float value) {
  // A failing ASSERT leaves only this helper, so the sweep that called it goes on with its next
  // value.
  const std::string form = StringForm(value);
  ASSERT_EQ(form, ReferenceForm(value))
      << "bits " << std::hex << std::bit_cast<std::uint32_t>(value);
  ASSERT_GE(form.size(), 2u);
  // The longest form is a sign, a digit, the point, six digits, E, the exponent's sign and two
  // digits: 13 characters.
  ASSERT_LE(form.size(), 13u);
  ASSERT_EQ(form.find_first_not_of("0123456789.-+E "), std::string::npos);
}

TEST(StringFormTest, AgreesWithReferenceOnEveryExponent) {
  std::mt19937 random(20261223);
  // Exponent field 255 encodes infinities and NaNs, so the loop stops at 254. Field 0 covers zero
  // and the subnormals.
  for (std::uint32_t exponent = 0; exponent < 255; ++exponent) {
    for (std::uint32_t fraction : {0u, 1u, 0x7FFFFFu, 0x400000u}) {
      for (std::uint32_t sign : {0u, 1u}) {
        const std::uint32_t bits = (sign << 31) | (exponent << 23) | fraction;
        ExpectAgreesWithReference(std::bit_cast<float>(bits));
      }
    }
    for (int i = 0; i < 400; ++i) {
      // The mask lets through the sign and the 23 fraction bits and leaves the exponent to the
      // outer loop.
      const std::uint32_t bits = (exponent << 23) | (random() & 0x807FFFFFu);
      ExpectAgreesWithReference(std::bit_cast<float>(bits));
    }
  }
}

TEST(StringFormTest, AgreesWithReferenceOnRandomBitPatterns) {
  std::mt19937 random(86399);
  for (int i = 0; i < 300000; ++i) {
    // The generator's result type may be wider than 32 bits, and bit_cast needs both sizes equal.
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (!std::isfinite(value)) continue;
    ExpectAgreesWithReference(value);
  }
}

TEST(StringFormTest, AgreesWithReferenceNearEighthDigitTies) {
  // The singles around d.dddddd5 x 10^n, where the cut decides.
  std::mt19937 random(7);
  for (int power = -45; power <= 38; ++power) {
    for (int i = 0; i < 60; ++i) {
      const double digits = 10000000.0 + static_cast<double>(random() % 90000000);
      const double tie = (digits + 0.5) * std::pow(10.0, power - 7);
      float value = static_cast<float>(tie);
      if (!std::isfinite(value)) continue;
      // Steps back three neighbours, so that the seven values below run from three under the
      // computed one to three over it.
      for (int step = 0; step < 3; ++step) value = std::nextafter(value, 0.0f);
      for (int step = 0; step < 7; ++step) {
        ExpectAgreesWithReference(value);
        ExpectAgreesWithReference(-value);
        value = std::nextafter(value, std::numeric_limits<float>::infinity());
      }
    }
  }
}

// The sweeps leave these values out and the reference handles finite ones only, so the texts are
// fixed here.
TEST(StringFormTest, NonFiniteValuesGiveAText) {
  EXPECT_EQ(StringForm(std::numeric_limits<float>::infinity()), " INF");
  EXPECT_EQ(StringForm(-std::numeric_limits<float>::infinity()), "-INF");
  EXPECT_EQ(StringForm(std::numeric_limits<float>::quiet_NaN()), " NAN");
}

}  // namespace
}  // namespace taviko
