#include "base/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace taviko {
namespace {

constexpr std::size_t kExactDigitsKept = 16;
constexpr std::size_t kShownDigits = 7;
constexpr int kFixedLimit = 7;

// A digit string D without leading zeros and the power p of its last digit:
// the magnitude is D x 10^p.
struct Decimal {
  std::string digits;
  int power = 0;
};

// A non-negative integer in base 10^9, least significant limb first.
class BigDecimal {
 public:
  explicit BigDecimal(std::uint32_t value) {
    limbs_.push_back(value % kBase);
    if (value >= kBase) limbs_.push_back(value / kBase);
  }

  void MultiplyBy(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      // One 64-bit division for quotient and remainder (a library call
      // on a 32-bit processor).
      std::uint64_t product = std::uint64_t{limb} * factor + carry;
      carry = product / kBase;
      limb = static_cast<std::uint32_t>(product - carry * kBase);
    }
    while (carry != 0) {
      limbs_.push_back(static_cast<std::uint32_t>(carry % kBase));
      carry /= kBase;
    }
  }

  std::string Digits() const {
    std::string text = std::to_string(limbs_.back());
    for (std::size_t i = limbs_.size() - 1; i-- > 0;) {
      std::string limb = std::to_string(limbs_[i]);
      text.append(9 - limb.size(), '0');
      text += limb;
    }
    return text;
  }

 private:
  static constexpr std::uint32_t kBase = 1000000000;
  std::vector<std::uint32_t> limbs_;
};

void DropTrailingZeros(Decimal& number) {
  while (number.digits.size() > 1 && number.digits.back() == '0') {
    number.digits.pop_back();
    ++number.power;
  }
}

// Keeps the first `keep` digits, rounding half up on the next one, with the
// carry running to the left; then drops trailing zeros.
void RoundToDigits(Decimal& number, std::size_t keep) {
  if (number.digits.size() > keep) {
    bool round_up = number.digits[keep] >= '5';
    number.power += static_cast<int>(number.digits.size() - keep);
    number.digits.resize(keep);
    std::size_t i = keep;
    while (round_up && i > 0) {
      --i;
      if (number.digits[i] == '9') {
        number.digits[i] = '0';
      } else {
        ++number.digits[i];
        round_up = false;
      }
    }
    if (round_up) {
      number.digits = "1";
      number.power += static_cast<int>(keep);
    }
  }
  DropTrailingZeros(number);
}

// The exact decimal expansion of a finite, non-zero magnitude.
Decimal ExactDecimal(float magnitude) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int biased_exponent = static_cast<int>((bits >> 23) & 0xFF);
  std::uint32_t mantissa = bits & 0x7FFFFF;
  int exponent = -149;
  if (biased_exponent != 0) {
    mantissa |= 0x800000;
    exponent = biased_exponent - 150;
  }
  // magnitude = mantissa x 2^exponent
  BigDecimal integer(mantissa);
  Decimal number;
  // Several factors at a time, each product within 32 bits: 2^31, 5^13.
  if (exponent >= 0) {
    for (int left = exponent; left > 0; left -= 31) integer.MultiplyBy(1u << std::min(left, 31));
  } else {
    // mantissa x 2^-n = mantissa x 5^n x 10^-n
    for (int left = -exponent; left > 0; left -= 13) {
      std::uint32_t factor = 1;
      for (int i = std::min(left, 13); i > 0; --i) factor *= 5;
      integer.MultiplyBy(factor);
    }
    number.power = exponent;
  }
  number.digits = integer.Digits();
  DropTrailingZeros(number);
  return number;
}

std::string FixedBody(const Decimal& number) {
  const int k = static_cast<int>(number.digits.size());
  const int m = number.power + k;
  const std::string_view digits = number.digits;
  std::string body;
  if (m <= 0) {
    body.assign(1, '.').append(static_cast<std::size_t>(-m), '0').append(digits);
  } else if (number.power >= 0) {
    body.assign(digits).append(static_cast<std::size_t>(number.power), '0');
  } else {
    const auto point = static_cast<std::size_t>(m);
    body.assign(digits.substr(0, point)).append(1, '.').append(digits.substr(point));
  }
  return body;
}

std::string ExponentBody(const Decimal& number) {
  const int k = static_cast<int>(number.digits.size());
  const int q = number.power + k - 1;
  std::string body(1, number.digits[0]);
  if (k > 1) body.append(1, '.').append(number.digits, 1);
  body.append(q < 0 ? "E-" : "E+");
  const std::string exponent = std::to_string(std::abs(q));
  if (exponent.size() < 2) body.append(1, '0');
  body.append(exponent);
  return body;
}

}  // namespace

std::string StringForm(float value) {
  if (value == 0.0f) return " 0";
  const char* sign = std::signbit(value) ? "-" : " ";
  if (std::isnan(value)) return " NAN";
  if (std::isinf(value)) return std::string(sign).append("INF");

  Decimal number = ExactDecimal(std::fabs(value));
  RoundToDigits(number, kExactDigitsKept);
  RoundToDigits(number, kShownDigits);
  const int k = static_cast<int>(number.digits.size());
  const bool fixed = std::abs(number.power) <= kFixedLimit && number.power + k <= kFixedLimit;
  std::string text = fixed ? FixedBody(number) : ExponentBody(number);
  text.insert(0, sign);
  return text;
}

std::string FieldForm(float value) {
  std::string text = StringForm(value);
  text.append(1, ' ');
  return text;
}

std::string TrimLeadingBlanks(std::string_view text) {
  std::size_t start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string() : std::string(text.substr(start));
}

}  // namespace taviko
