#include "run/number_rules.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "base/run_error.h"
#include "run/decimal_to_double.h"

namespace taviko {
namespace {

constexpr std::uint64_t kMaxBasedValue = 0xFFFFFFFFu;
// ScanExponent adds no more digits once this is reached, so its value stays below 1000000 however
// many follow.
constexpr std::int64_t kExponentCap = 100000;
// Beyond these decimal magnitudes a value is certainly too large for single
// precision, or certainly rounds to 0 in double precision.
constexpr std::int64_t kHugeMagnitude = 330;
constexpr std::int64_t kTinyMagnitude = -330;

bool IsIgnoredInside(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  return value < base ? value : -1;
}

// `exact_form` is false for a number written with a point or exponent, which % and & refuse even
// when it is whole: 2.0% fails like 2.5%.
void CheckWholeNumberMark(char mark, bool exact_form, double value) {
  if (mark != '%' && mark != '&') return;
  if (!exact_form) Raise(ErrorKind::kIllegalFunctionCall, "number type mark");
  double low = mark == '%' ? -32768.0 : -2147483648.0;
  double high = mark == '%' ? 32767.0 : 2147483647.0;
  if (value < low || value > high) Raise(ErrorKind::kOverflow, "number type mark");
}

// `text` starts with "&".
float ParseBasedNumber(std::string_view text) {
  int base = 8;
  std::size_t prefix = 1;
  if (text.size() > 1 && (text[1] == 'H' || text[1] == 'h')) {
    base = 16;
    prefix = 2;
  } else if (text.size() > 1 && (text[1] == 'O' || text[1] == 'o')) {
    prefix = 2;
  }
  std::string_view rest = text.substr(prefix, kMaxNumberExamined);
  std::size_t position = 0;
  bool negative = false;
  if (position < rest.size() && (rest[position] == '+' || rest[position] == '-')) {
    negative = rest[position] == '-';
    ++position;
  }
  std::uint64_t value = 0;
  for (; position < rest.size(); ++position) {
    int digit = DigitValue(rest[position], base);
    if (digit < 0) break;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    // Checked after each digit, so the multiplication starts from at most 0xFFFFFFFF and cannot
    // wrap 64 bits.
    if (value > kMaxBasedValue) Raise(ErrorKind::kOverflow, "based number");
  }
  if (negative && value != 0) Raise(ErrorKind::kIllegalFunctionCall, "based number");
  char mark = position < rest.size() ? rest[position] : '\0';
  CheckWholeNumberMark(mark, true, static_cast<double>(value));
  // Values below 65536 are read as signed 16-bit, larger ones as signed 32-bit: &HFFFF gives -1,
  // &H10000 gives 65536 and &HFFFFFFFF gives -1.
  std::int32_t signed_value = value < 65536
                                  ? static_cast<std::int16_t>(static_cast<std::uint16_t>(value))
                                  : static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  return static_cast<float>(signed_value);
}

// A decimal number as written: value = digits * 10^exponent.
struct DecimalNumber {
  bool seen_any = false;  // a digit, sign, point or exponent letter
  bool negative = false;
  bool has_point = false;
  bool has_exponent = false;
  int fraction_digits = 0;
  std::string digits;  // significant digits, no leading zeros
  std::int64_t exponent = 0;
  char mark = '\0';  // the character that ended the number, if any
};

class DecimalScanner {
 public:
  explicit DecimalScanner(std::string_view text) : text_(text) {}

  DecimalNumber Scan() {
    DecimalNumber number;
    int c = Next();
    if (c == '+' || c == '-') {
      number.seen_any = true;
      number.negative = c == '-';
      Take();
    }
    for (c = Next(); c >= 0; c = Next()) {
      if (c >= '0' && c <= '9') {
        AddDigit(number, static_cast<char>(c));
      } else if (c == '.' && !number.has_point) {
        number.has_point = true;
      } else {
        break;
      }
      number.seen_any = true;
      Take();
    }
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      number.seen_any = true;
      number.has_exponent = true;
      Take();
      // Added, not assigned, because decimals have already lowered the exponent: 2.5E3 has digits
      // 25 and exponent -1 + 3 = 2.
      number.exponent += ScanExponent();
    }
    c = Next();
    if (c >= 0) number.mark = static_cast<char>(c);
    return number;
  }

 private:
  int Next() {
    while (position_ < text_.size() && IsIgnoredInside(text_[position_])) ++position_;
    // The cast keeps bytes from 128 up from turning negative and passing for the end.
    return position_ < text_.size() ? static_cast<unsigned char>(text_[position_]) : -1;
  }
  void Take() { ++position_; }

  // Keeps digits * 10^exponent in step with the text: 0.05 becomes digits 5, exponent -2. Once
  // kMaxSignificantDigits are held, a further digit before the point only raises the exponent, and
  // one after it is cut off.
  static void AddDigit(DecimalNumber& number, char digit) {
    if (number.has_point) ++number.fraction_digits;
    if (number.digits.empty() && digit == '0') {
      if (number.has_point) --number.exponent;
    } else if (number.digits.size() < kMaxSignificantDigits) {
      number.digits += digit;
      if (number.has_point) --number.exponent;
    } else if (!number.has_point) {
      ++number.exponent;
    }
  }

  std::int64_t ScanExponent() {
    bool negative = false;
    int c = Next();
    if (c == '+' || c == '-') {
      negative = c == '-';
      Take();
    }
    std::int64_t value = 0;
    for (c = Next(); c >= '0' && c <= '9'; c = Next()) {
      if (value < kExponentCap) value = value * 10 + (c - '0');
      Take();
    }
    return negative ? -value : value;
  }

  std::string_view text_;
  std::size_t position_ = 0;
};

// The magnitude, correctly rounded to double precision; raises kOverflow when
// it is beyond double precision.
double ToDouble(const DecimalNumber& number) {
  if (number.digits.empty()) return 0.0;
  // The value is below 10^magnitude: 2.5 has two digits and exponent -1, giving 1. Settling the
  // extremes first also keeps the exponent within int for the cast below.
  std::int64_t magnitude = static_cast<std::int64_t>(number.digits.size()) + number.exponent;
  if (magnitude > kHugeMagnitude) Raise(ErrorKind::kOverflow, "number");
  if (magnitude < kTinyMagnitude) return 0.0;
  std::uint64_t digits = 0;
  // This fits 64 bits only while kMaxSignificantDigits is at most 19.
  for (char digit : number.digits) digits = digits * 10 + static_cast<std::uint64_t>(digit - '0');
  double value = DecimalToDouble(digits, static_cast<int>(number.exponent));
  if (std::isinf(value)) Raise(ErrorKind::kOverflow, "number");
  return value;
}

// "@": at most four decimals, no exponent, |value * 10^4| within 64 bits.
void CheckCurrencyMark(const DecimalNumber& number) {
  if (number.has_exponent || number.fraction_digits > 4)
    Raise(ErrorKind::kIllegalFunctionCall, "number type mark");
  if (number.digits.empty()) return;
  // With at most four decimals and no written exponent, the exponent is at least -4, so the count
  // of zeros is not negative: 1.5@ gives 15 and three zeros. Having no leading zeros, strings of
  // equal length compare as their numbers do.
  std::string scaled =
      number.digits + std::string(static_cast<std::size_t>(number.exponent + 4), '0');
  std::string_view limit = number.negative ? "9223372036854775808" : "9223372036854775807";
  if (scaled.size() > limit.size() || (scaled.size() == limit.size() && scaled > limit))
    Raise(ErrorKind::kOverflow, "number type mark");
}

float ParseDecimalNumber(std::string_view text) {
  DecimalNumber number = DecimalScanner(text).Scan();
  if (!number.seen_any) return 0.0f;
  double magnitude = ToDouble(number);
  // Text such as -0 gives plain 0, not a negative zero.
  double value = number.negative && magnitude != 0.0 ? -magnitude : magnitude;
  CheckWholeNumberMark(number.mark, !number.has_point && !number.has_exponent, value);
  if (number.mark == '@') CheckCurrencyMark(number);
  float single = static_cast<float>(value);
  // 1E39 fits a double but becomes infinite as a float.
  if (std::isinf(single)) Raise(ErrorKind::kOverflow, "number");
  return single;
}

}  // namespace

float ParseNumberText(std::string_view text) {
  std::size_t start = 0;
  // A device's number field may begin with the line feed left behind the previous return, and & is
  // recognised only as the first character.
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t' || text[start] == '\n'))
    ++start;
  text.remove_prefix(start);
  if (!text.empty() && text[0] == '&') return ParseBasedNumber(text);
  return ParseDecimalNumber(text.substr(0, kMaxNumberExamined));
}

}  // namespace taviko
