#include "run/decimal_to_double.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace taviko {
namespace {

constexpr int kExponentLimit = 400;

// A non-negative integer of up to kLimbs 32-bit limbs, least significant
// first: enough for 10^400 * 2^64 and for 5^400 shifted by 128 bits.
class BigNumber {
 public:
  static constexpr std::size_t kLimbs = 48;

  explicit BigNumber(std::uint64_t value) {
    limbs_[0] = static_cast<std::uint32_t>(value);
    limbs_[1] = static_cast<std::uint32_t>(value >> 32);
    size_ = limbs_[1] != 0 ? 2 : (limbs_[0] != 0 ? 1 : 0);
  }

  void MultiplyBy(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < size_; ++i) {
      std::uint64_t product = static_cast<std::uint64_t>(limbs_[i]) * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_[size_++] = static_cast<std::uint32_t>(carry);
  }

  // Multiplies by 5^count (13 fits a limb: 5^13 < 2^32).
  void MultiplyByPowerOfFive(int count) {
    for (; count >= 13; count -= 13) MultiplyBy(1220703125u);
    std::uint32_t rest = 1;
    for (; count > 0; --count) rest *= 5;
    MultiplyBy(rest);
  }

  void ShiftLeft(int bits) {
    std::size_t whole = static_cast<std::size_t>(bits) / 32;
    int part = bits % 32;
    if (size_ == 0) return;
    limbs_[size_ + whole] = 0;
    for (std::size_t i = size_; i-- > 0;) {
      if (part != 0) limbs_[i + whole + 1] |= limbs_[i] >> (32 - part);
      limbs_[i + whole] = limbs_[i] << part;
    }
    for (std::size_t i = 0; i < whole; ++i) limbs_[i] = 0;
    size_ += whole + 1;
    Trim();
  }

  int BitLength() const {
    if (size_ == 0) return 0;
    return static_cast<int>(size_ * 32) - std::countl_zero(limbs_[size_ - 1]);
  }

  bool Bit(int index) const {
    std::size_t limb = static_cast<std::size_t>(index) / 32;
    return limb < size_ && ((limbs_[limb] >> (index % 32)) & 1u) != 0;
  }

  // Whether any bit below `index` is set.
  bool AnyBitBelow(int index) const {
    std::size_t limb = static_cast<std::size_t>(index) / 32;
    for (std::size_t i = 0; i < limb && i < size_; ++i)
      if (limbs_[i] != 0) return true;
    if (limb >= size_ || index % 32 == 0) return false;
    return (limbs_[limb] & ((1u << (index % 32)) - 1u)) != 0;
  }

  bool AtLeast(const BigNumber& other) const {
    if (size_ != other.size_) return size_ > other.size_;
    for (std::size_t i = size_; i-- > 0;)
      if (limbs_[i] != other.limbs_[i]) return limbs_[i] > other.limbs_[i];
    return true;
  }

  // Subtracts `other`, which is at most this number.
  void Subtract(const BigNumber& other) {
    std::uint32_t borrow = 0;
    for (std::size_t i = 0; i < size_; ++i) {
      std::uint64_t take =
          static_cast<std::uint64_t>(i < other.size_ ? other.limbs_[i] : 0) + borrow;
      borrow = limbs_[i] < take ? 1 : 0;
      limbs_[i] = static_cast<std::uint32_t>(limbs_[i] - take);
    }
    Trim();
  }

  bool IsZero() const { return size_ == 0; }

 private:
  void Trim() {
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
  }

  std::array<std::uint32_t, kLimbs + 2> limbs_{};
  std::size_t size_ = 0;
};

// An exact value's leading bits: value = (bits + fraction) * 2^exponent,
// where the fraction is 0 when !inexact and strictly between 0 and 1 when
// inexact. bits holds at least 55 significant bits unless the value is
// exactly that small.
struct LeadingBits {
  std::uint64_t bits = 0;
  int exponent = 0;
  bool inexact = false;
};

// The top 64 bits of `number` (all of it when shorter).
LeadingBits TopBits(const BigNumber& number) {
  LeadingBits top;
  int length = number.BitLength();
  int low = length > 64 ? length - 64 : 0;
  for (int i = length - 1; i >= low; --i) top.bits = (top.bits << 1) | (number.Bit(i) ? 1 : 0);
  top.exponent = low;
  top.inexact = number.AnyBitBelow(low);
  return top;
}

// numerator / denominator to 63 or 64 bits of quotient, by shift and
// subtract; both are changed.
LeadingBits Quotient(BigNumber& numerator, BigNumber& denominator) {
  int shift = denominator.BitLength() + 63 - numerator.BitLength();
  LeadingBits quotient;
  quotient.exponent = -shift;
  if (shift > 0) {
    numerator.ShiftLeft(shift);
  } else if (shift < 0) {
    denominator.ShiftLeft(-shift);
  }
  // numerator / denominator is now in (2^62, 2^64): its bits from 2^63 down.
  denominator.ShiftLeft(63);
  for (int bit = 63; bit >= 0; --bit) {
    if (numerator.AtLeast(denominator)) {
      numerator.Subtract(denominator);
      quotient.bits |= std::uint64_t{1} << bit;
    }
    if (bit > 0) numerator.ShiftLeft(1);
  }
  quotient.inexact = !numerator.IsZero();
  return quotient;
}

// The mantissa kept when the lowest `drop` bits (1 to 64) of `value` go,
// rounded to nearest, ties to even.
std::uint64_t RoundAway(const LeadingBits& value, int drop) {
  std::uint64_t kept = drop == 64 ? 0 : value.bits >> drop;
  bool half = ((value.bits >> (drop - 1)) & 1u) != 0;
  std::uint64_t below_half = value.bits & ((std::uint64_t{1} << (drop - 1)) - 1u);
  bool up = half && (below_half != 0 || value.inexact || (kept & 1u) != 0);
  return kept + (up ? 1 : 0);
}

// Rounds to nearest, ties to even, at the double's precision.
double RoundToDouble(const LeadingBits& value) {
  constexpr std::uint64_t kInfinity = std::uint64_t{2047} << 52;
  constexpr std::uint64_t kHidden = std::uint64_t{1} << 52;
  int length = 64 - std::countl_zero(value.bits);
  // The weight of the last kept bit: 53 bits, but none below 2^-1074.
  int last = value.exponent + length - 53;
  if (last < -1074) last = -1074;
  int drop = last - value.exponent;
  std::uint64_t mantissa = 0;
  if (drop > 64) {
    mantissa = 0;  // below half the smallest subnormal
  } else if (drop > 0) {
    mantissa = RoundAway(value, drop);
  } else {
    mantissa = value.bits << -drop;  // exact: at most 53 bits
  }
  if (mantissa == (kHidden << 1)) {
    mantissa >>= 1;
    ++last;
  }
  if (mantissa < kHidden) return std::bit_cast<double>(mantissa);  // subnormal or 0
  std::int64_t biased = std::int64_t{last} + 52 + 1023;
  if (biased >= 2047) return std::bit_cast<double>(kInfinity);
  return std::bit_cast<double>((static_cast<std::uint64_t>(biased) << 52) | (mantissa - kHidden));
}

}  // namespace

double DecimalToDouble(std::uint64_t digits, int exponent) {
  if (digits == 0 || exponent < -kExponentLimit) return 0.0;
  if (exponent > kExponentLimit) return std::bit_cast<double>(std::uint64_t{2047} << 52);
  BigNumber number(digits);
  if (exponent >= 0) {
    // digits * 5^e * 2^e
    number.MultiplyByPowerOfFive(exponent);
    LeadingBits top = TopBits(number);
    top.exponent += exponent;
    return RoundToDouble(top);
  }
  // digits / (5^-e * 2^-e)
  BigNumber divisor(1);
  divisor.MultiplyByPowerOfFive(-exponent);
  LeadingBits quotient = Quotient(number, divisor);
  quotient.exponent += exponent;
  return RoundToDouble(quotient);
}

}  // namespace taviko
