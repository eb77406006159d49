// The formatting functions of the C library (dos/c_library.h), for the
// image and, under other names, for the host's tests: what the program's
// messages and libstdc++'s (%s, %zu) need, without floating point.
// Compiled without built-ins, as string.cpp.

#include <cstdarg>
#include <cstddef>

#include "dos/c_library.h"

using std::size_t;

namespace {

// The text made so far: every character counts, those that fit before the
// terminating zero are kept.
struct Output {
  // May be null when capacity is 0, because neither Put nor the final terminator stores anything
  // then.
  char* out;
  size_t capacity;
  size_t length;

  void Put(char c) {
    // Adding to length rather than subtracting from capacity keeps a capacity of 0 from wrapping
    // round. With a capacity of 4, indexes 0 to 2 are stored and index 3 stays free for the zero.
    if (length + 1 < capacity) out[length] = c;
    ++length;
  }
  // A count of zero or less writes nothing, so callers pass a computed padding without checking
  // its sign.
  void Repeat(char c, int count) {
    for (; count > 0; --count) Put(c);
  }
  void Write(const char* text, int count) {
    for (int i = 0; i < count; ++i) Put(text[i]);
  }
};

enum class Length { kChar, kShort, kInt, kLong, kLongLong, kSize };

// What stands between a % and its conversion letter.
struct Specification {
  bool left = false, zero = false, plus = false, space = false, alternate = false;
  int width = 0;
  int precision = -1;  // none given
  Length length = Length::kInt;
};

// Takes the va_list by pointer, so that an argument consumed by * is also gone for the caller.
// Without digits the result is 0, which makes "%.d" a precision of 0 and not a missing one.
int Number(const char*& format, va_list* arguments) {
  if (*format == '*') {
    ++format;
    return va_arg(*arguments, int);
  }
  int value = 0;
  while (*format >= '0' && *format <= '9') value = value * 10 + (*format++ - '0');
  return value;
}

// Reads the flags, width, precision and length at `format`, leaving it at
// the conversion letter.
Specification ReadSpecification(const char*& format, va_list* arguments) {
  Specification spec;
  // The flags come before the width, so the 0 of "%05d" is taken here and Number sees only the 5.
  for (;; ++format) {
    if (*format == '-')
      spec.left = true;
    else if (*format == '0')
      spec.zero = true;
    else if (*format == '+')
      spec.plus = true;
    else if (*format == ' ')
      spec.space = true;
    else if (*format == '#')
      spec.alternate = true;
    else
      break;
  }
  spec.width = Number(format, arguments);
  // Only * can give a negative width: -6 means left-aligned in 6 columns.
  if (spec.width < 0) {
    spec.left = true;
    spec.width = -spec.width;
  }
  if (*format == '.') {
    ++format;
    spec.precision = Number(format, arguments);
    if (spec.precision < 0) spec.precision = -1;
  }
  if (*format == 'h') {
    // For "hhd" the first step finds the second h and passes it too; for "hd" it already stops on
    // the d.
    spec.length = *++format == 'h' ? (++format, Length::kChar) : Length::kShort;
  } else if (*format == 'l') {
    spec.length = *++format == 'l' ? (++format, Length::kLongLong) : Length::kLong;
  } else if (*format == 'j') {
    ++format;
    spec.length = Length::kLongLong;
  } else if (*format == 'z' || *format == 't') {
    ++format;
    spec.length = Length::kSize;
  }
  return spec;
}

// Types narrower than int arrive promoted to int, so they are read as int and then cut down: 300
// with hh becomes 44.
long long SignedArgument(Length length, va_list* arguments) {
  switch (length) {
    case Length::kChar:
      return static_cast<signed char>(va_arg(*arguments, int));
    case Length::kShort:
      return static_cast<short>(va_arg(*arguments, int));
    case Length::kLong:
      return va_arg(*arguments, long);
    case Length::kLongLong:
      return va_arg(*arguments, long long);
    case Length::kSize:
      return va_arg(*arguments, ptrdiff_t);
    default:
      return va_arg(*arguments, int);
  }
}

unsigned long long UnsignedArgument(Length length, va_list* arguments) {
  switch (length) {
    case Length::kChar:
      return static_cast<unsigned char>(va_arg(*arguments, unsigned));
    case Length::kShort:
      return static_cast<unsigned short>(va_arg(*arguments, unsigned));
    case Length::kLong:
      return va_arg(*arguments, unsigned long);
    case Length::kLongLong:
      return va_arg(*arguments, unsigned long long);
    case Length::kSize:
      return va_arg(*arguments, size_t);
    default:
      return va_arg(*arguments, unsigned);
  }
}

// d i u o x X: sign or 0x, the zeros that precision or width ask for, the
// digits, and spaces up to the width.
void PutInteger(Output& output, const Specification& spec, char conversion, va_list* arguments) {
  char prefix[2];
  int prefix_length = 0;
  unsigned long long value;
  if (conversion == 'd' || conversion == 'i') {
    long long signed_value = SignedArgument(spec.length, arguments);
    // Negating in unsigned arithmetic gives the most negative value its magnitude too, which a
    // signed negation would overflow on.
    value = signed_value < 0 ? 0ull - static_cast<unsigned long long>(signed_value)
                             : static_cast<unsigned long long>(signed_value);
    if (signed_value < 0 || spec.plus || spec.space)
      prefix[prefix_length++] = signed_value < 0 ? '-' : spec.plus ? '+' : ' ';
  } else {
    value = UnsignedArgument(spec.length, arguments);
  }
  unsigned base = conversion == 'o' ? 8 : (conversion == 'x' || conversion == 'X') ? 16 : 10;
  if (base == 16 && spec.alternate && value != 0) {
    prefix[prefix_length++] = '0';
    prefix[prefix_length++] = conversion;
  }
  const char* symbols = conversion == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
  // The longest case is a 64-bit value in octal, 22 digits.
  char digits[24];
  char* first = digits + sizeof digits;
  // Fills the array from its end, lowest digit first. A value of 0 leaves no digits, so its "0"
  // comes from the default precision of 1 below, and an explicit precision of 0 prints none.
  for (; value != 0; value /= base) *--first = symbols[value % base];
  int digit_count = static_cast<int>(digits + sizeof digits - first);
  int precision = spec.precision < 0 ? 1 : spec.precision;
  int zeros = precision > digit_count ? precision - digit_count : 0;
  // '#' makes sure an octal number begins with 0, even for value 0 at precision 0. The digit count
  // is tested first because without digits `first` points past the array.
  if (base == 8 && spec.alternate && zeros == 0 && (digit_count == 0 || *first != '0')) zeros = 1;
  // Zeros fill the width only without '-' and without a precision. They go between sign and
  // digits: "%05d" of -42 has one prefix character and two digits, so two zeros, giving "-0042".
  if (spec.zero && !spec.left && spec.precision < 0 &&
      spec.width > prefix_length + zeros + digit_count)
    zeros = spec.width - prefix_length - digit_count;
  int padding = spec.width - prefix_length - zeros - digit_count;
  if (!spec.left) output.Repeat(' ', padding);
  output.Write(prefix, prefix_length);
  output.Repeat('0', zeros);
  output.Write(first, digit_count);
  if (spec.left) output.Repeat(' ', padding);
}

// s and c: the text, at most `precision` bytes of a string, and spaces up
// to the width.
void PutText(Output& output, const Specification& spec, const char* text, int length) {
  if (!spec.left) output.Repeat(' ', spec.width - length);
  output.Write(text, length);
  if (spec.left) output.Repeat(' ', spec.width - length);
}

}  // namespace

extern "C" {

int TAVIKO_DOS_C(vsnprintf)(char* out, size_t capacity, const char* format, va_list arguments) {
  Output output{out, capacity, 0};
  va_list list;
  // The helpers need a va_list*, and a va_list parameter may have decayed to a pointer where the
  // type is an array, so they work on a local copy.
  va_copy(list, arguments);
  for (; *format != '\0'; ++format) {
    if (*format != '%') {
      output.Put(*format);
      continue;
    }
    ++format;
    Specification spec = ReadSpecification(format, &list);
    char conversion = *format;
    // The format ended inside a specification; going on would let the loop step over the
    // terminating zero.
    if (conversion == '\0') break;
    if (conversion == 's') {
      const char* text = va_arg(list, const char*);
      if (text == nullptr) text = "(null)";
      int length = 0;
      while ((spec.precision < 0 || length < spec.precision) && text[length] != '\0') ++length;
      PutText(output, spec, text, length);
    } else if (conversion == 'c') {
      char c = static_cast<char>(va_arg(list, int));
      // Passing the length as 1 lets a zero character be written and counted like any other.
      PutText(output, spec, &c, 1);
    } else if (conversion == 'd' || conversion == 'i' || conversion == 'u' || conversion == 'o' ||
               conversion == 'x' || conversion == 'X') {
      PutInteger(output, spec, conversion, &list);
    } else {
      // "%%" also ends here, its conversion letter being the percent sign.
      output.Put(conversion);
    }
  }
  va_end(list);
  // The zero follows the text if it fits, and otherwise takes the last byte: six characters into a
  // capacity of 4 put it at index 3.
  if (capacity > 0) out[output.length < capacity ? output.length : capacity - 1] = '\0';
  // Counts what the whole text needs without its zero, so a result of capacity or more tells the
  // caller that it was cut.
  return static_cast<int>(output.length);
}

int TAVIKO_DOS_C(snprintf)(char* out, size_t capacity, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  int length = TAVIKO_DOS_C(vsnprintf)(out, capacity, format, arguments);
  va_end(arguments);
  return length;
}

int TAVIKO_DOS_C(sprintf)(char* out, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // No size is known here, so the bound is the largest 32-bit int; the caller must provide room
  // for the whole text and its zero.
  int length = TAVIKO_DOS_C(vsnprintf)(out, 0x7FFFFFFF, format, arguments);
  va_end(arguments);
  return length;
}

}  // extern "C"
