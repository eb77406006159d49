// The number rules of the configuration reader and the string form of a
// single, checked against the C library's own conversion (strtod and
// strtoull, then rounding to single) on the texts where both must agree.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "base/number_text.h"
#include "base/run_error.h"
#include "run/number_rules.h"

namespace {

using namespace taviko;

void Check(bool holds) {
  if (!holds) std::abort();
}

struct Outcome {
  std::optional<float> value;
  std::optional<ErrorKind> error;
};

Outcome Parse(std::string_view text) {
  Outcome outcome;
  try {
    outcome.value = ParseNumberText(text);
  } catch (const RunError& error) {
    Check(error.kind() == ErrorKind::kOverflow || error.kind() == ErrorKind::kIllegalFunctionCall);
    outcome.error = error.kind();
  }
  return outcome;
}

bool Same(float a, float b) {
  if (a == 0.0f && b == 0.0f) return true;
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsOneOf(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

// A decimal number in the plain form both read alike: sign, digits with at
// most one point, an exponent with digits of its own, an optional type mark.
// Significant digits past the 19th must be zeros (the rules drop them).
struct PlainDecimal {
  std::string c_text;  // for strtod: D as E, no mark
  bool all_zero = true;
  bool exact_form = true;  // no point, no exponent
  char mark = '\0';
};

std::optional<PlainDecimal> ReadPlainDecimal(std::string_view text) {
  PlainDecimal number;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number.c_text += text[i++];
  int mantissa_digits = 0;
  int significant = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (IsDigit(c)) {
      ++mantissa_digits;
      if (c != '0') number.all_zero = false;
      if (!number.all_zero && ++significant > 19 && c != '0') return std::nullopt;
    } else if (c == '.' && !point) {
      point = true;
      number.exact_form = false;
    } else {
      break;
    }
    number.c_text += c;
  }
  if (mantissa_digits == 0) return std::nullopt;
  if (i < text.size() && IsOneOf(text[i], "EeDd")) {
    number.exact_form = false;
    number.c_text += 'e';
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) number.c_text += text[i++];
    std::size_t digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++digits) number.c_text += text[i];
    if (digits == 0 || digits > 5) return std::nullopt;
  }
  if (i < text.size() && IsOneOf(text[i], "!#%&")) number.mark = text[i++];
  if (i != text.size()) return std::nullopt;
  return number;
}

void CheckDecimal(std::string_view text, const Outcome& outcome) {
  std::optional<PlainDecimal> number = ReadPlainDecimal(text);
  if (!number) return;
  double exact = std::strtod(number->c_text.c_str(), nullptr);
  if (number->mark == '%' || number->mark == '&') {
    if (!number->exact_form) {
      Check(outcome.error ==
            (std::isinf(exact) ? ErrorKind::kOverflow : ErrorKind::kIllegalFunctionCall));
      return;
    }
    double low = number->mark == '%' ? -32768.0 : -2147483648.0;
    double high = number->mark == '%' ? 32767.0 : 2147483647.0;
    if (!number->all_zero && (exact < low || exact > high)) {
      Check(outcome.error == ErrorKind::kOverflow);
      return;
    }
  }
  if (number->all_zero) {
    Check(outcome.value && std::memcmp(&*outcome.value, "\0\0\0\0", 4) == 0);
    return;
  }
  float single = static_cast<float>(exact);
  if (std::isinf(single)) {
    Check(outcome.error == ErrorKind::kOverflow);
    return;
  }
  Check(outcome.value && Same(*outcome.value, single));
}

// "&H" and hexadecimal digits, or "&O" / "&" and octal digits, with an
// optional type mark.
void CheckBased(std::string_view text, const Outcome& outcome) {
  if (text.size() < 2 || text[0] != '&') return;
  int base = 8;
  std::size_t i = 1;
  if (text[1] == 'H' || text[1] == 'h') {
    base = 16;
    i = 2;
  } else if (text[1] == 'O' || text[1] == 'o') {
    i = 2;
  }
  std::string digits;
  for (; i < text.size(); ++i) {
    char c = text[i];
    bool valid = base == 16 ? IsOneOf(c, "0123456789abcdefABCDEF") : (c >= '0' && c <= '7');
    if (!valid) break;
    digits += c;
  }
  char mark = '\0';
  if (i < text.size() && IsOneOf(text[i], "!#%&")) mark = text[i++];
  if (digits.empty() || digits.size() > 16 || i != text.size()) return;
  unsigned long long value = std::strtoull(digits.c_str(), nullptr, base);
  if (value > 0xFFFFFFFFull || (mark == '%' && value > 32767) ||
      (mark == '&' && value > 2147483647)) {
    Check(outcome.error == ErrorKind::kOverflow);
    return;
  }
  long long expected = value < 65536 ? static_cast<std::int16_t>(value)
                                     : static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  Check(outcome.value && *outcome.value == static_cast<float>(expected));
}

// The string form: at most 7 significant digits, within half a unit of the
// 7th digit of the value, read back by the number rules as by strtod.
void CheckStringForm(float value) {
  if (!std::isfinite(value)) return;
  std::string form = StringForm(value);
  Check(form.size() >= 2 && form.size() <= 13);
  Check(form[0] == ' ' || form[0] == '-');
  Check(form.find_first_not_of(" -+.0123456789E") == std::string::npos);
  Check(FieldForm(value) == form + " ");
  Check(TrimLeadingBlanks(form) == form.substr(form[0] == ' ' ? 1 : 0));
  if (value == 0.0f) {
    Check(form == " 0");
    return;
  }
  double shown = std::strtod(form.c_str(), nullptr);
  double exact = value;
  double unit = std::pow(10.0, std::floor(std::log10(std::fabs(exact))) - 6);
  Check(std::fabs(shown - exact) <= 0.5000001 * unit);
  Outcome read = Parse(form);
  Check(read.value && Same(*read.value, static_cast<float>(shown)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Outcome outcome = Parse(text);
  if (size <= 200) {
    CheckDecimal(text, outcome);
    CheckBased(text, outcome);
  }
  if (size >= 4) {
    float value;
    std::memcpy(&value, data, sizeof value);
    CheckStringForm(value);
  }
  return 0;
}
