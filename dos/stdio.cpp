// Standard output and standard error of the C library (the DOS handles 1
// and 2, written through DOS) and the formatting functions that the program
// and the C++ runtime use. Compiled without built-ins, as libc.cpp.

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "dos/real_mode.h"

using std::size_t;

extern "C" {

// Text goes out unbuffered: the stream functions pass their bytes to DOS unchanged, in pieces no
// larger than the transfer buffer, before they return. vsnprintf does all the formatting, and the
// other printf forms and the C++ runtime's hook only wrap it with their own limit on the output. A
// stream is nothing but a pointer to an int holding a DOS handle, so the two defined here are the
// ones the code can take.
size_t strlen(const char* text);
void* memcpy(void* to, const void* from, size_t size);

// ---- files: only the DOS standard handles, written through DOS

struct _IO_FILE;
using FILE = _IO_FILE;

namespace {
int standard_output_handle = 1;
int standard_error_handle = 2;

void WriteHandle(FILE* stream, const void* data, size_t size) {
  taviko::dos::WriteHandle(static_cast<std::uint16_t>(*reinterpret_cast<int*>(stream)), data, size);
}
}  // namespace

FILE* stdout = reinterpret_cast<FILE*>(&standard_output_handle);
FILE* stderr = reinterpret_cast<FILE*>(&standard_error_handle);

size_t fwrite(const void* data, size_t size, size_t count, FILE* stream) {
  WriteHandle(stream, data, size * count);
  return count;
}

int fputs(const char* text, FILE* stream) {
  WriteHandle(stream, text, strlen(text));
  return 0;
}

int fputc(int c, FILE* stream) {
  char byte = static_cast<char>(c);
  WriteHandle(stream, &byte, 1);
  return c;
}

// Nothing is held back between calls, so there is nothing to flush.
int fflush(FILE*) { return 0; }

// ---- formatting: %d %i %u %x %X %s %c %% with width, zero fill, '-' and 'l'

int vsnprintf(char* out, size_t capacity, const char* format, va_list arguments) {
  // Counts the characters of the full text, stored or not. With capacity 4, "abcdef" stores "abc"
  // and a terminator and returns 6.
  size_t length = 0;
  auto put = [&](char c) {
    if (length + 1 < capacity) out[length] = c;
    ++length;
  };
  for (; *format != '\0'; ++format) {
    if (*format != '%') {
      put(*format);
      continue;
    }
    ++format;
    bool left = false, zero = false;
    // Flags come before the width, so in "%08x" the first 0 asks for zero fill and the 8 is the
    // width.
    for (;; ++format) {
      if (*format == '-')
        left = true;
      else if (*format == '0')
        zero = true;
      else
        break;
    }
    int width = 0;
    while (*format >= '0' && *format <= '9') width = width * 10 + (*format++ - '0');
    while (*format == 'l' || *format == 'z' || *format == 'h') ++format;
    char digits[16];
    const char* text = digits;
    int text_length = 0;
    bool negative = false;
    switch (*format) {
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X': {
        unsigned value;
        if (*format == 'd' || *format == 'i') {
          int signed_value = va_arg(arguments, int);
          negative = signed_value < 0;
          // Negated as unsigned because -2147483648 has no positive int; it yields 2147483648.
          value = negative ? 0u - static_cast<unsigned>(signed_value)
                           : static_cast<unsigned>(signed_value);
        } else {
          value = va_arg(arguments, unsigned);
        }
        unsigned base = (*format == 'x' || *format == 'X') ? 16 : 10;
        const char* symbols = *format == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
        char reversed[16];
        // Runs at least once, so zero prints as "0". Digits come lowest first: 254 in hex gives
        // 'e', then 'f', reversed below to "fe".
        do {
          reversed[text_length++] = symbols[value % base];
          value /= base;
        } while (value != 0);
        for (int i = 0; i < text_length; ++i) digits[i] = reversed[text_length - 1 - i];
        break;
      }
      case 's':
        text = va_arg(arguments, const char*);
        if (text == nullptr) text = "(null)";
        text_length = static_cast<int>(strlen(text));
        break;
      case 'c':
        digits[0] = static_cast<char>(va_arg(arguments, int));
        text_length = 1;
        break;
      case '\0':
        // A lone '%' ends the format. Stepping back lets the loop's own increment land on the
        // terminator instead of passing it.
        --format;
        continue;
      default:
        digits[0] = *format;
        text_length = 1;
        break;
    }
    // The three fill loops share this count, so just one of them uses it up. "%05d" of -42 leaves
    // 5 - 2 - 1 = 2, and the sign goes before the zeros: "-0042".
    int padding = width - text_length - (negative ? 1 : 0);
    if (!left && !zero)
      for (; padding > 0; --padding) put(' ');
    if (negative) put('-');
    if (!left && zero)
      for (; padding > 0; --padding) put('0');
    for (int i = 0; i < text_length; ++i) put(text[i]);
    for (; padding > 0; --padding) put(' ');
  }
  if (capacity > 0) out[length < capacity ? length : capacity - 1] = '\0';
  return static_cast<int>(length);
}

int snprintf(char* out, size_t capacity, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  int length = vsnprintf(out, capacity, format, arguments);
  va_end(arguments);
  return length;
}

int sprintf(char* out, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // In effect no limit: the caller must provide room for the whole text and its terminator.
  int length = vsnprintf(out, 0x7FFFFFFF, format, arguments);
  va_end(arguments);
  return length;
}

int fprintf(FILE* stream, const char* format, ...) {
  char line[256];
  va_list arguments;
  va_start(arguments, format);
  int length = vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  // Measures the stored text, as length may exceed the array: a 300-character message writes 255
  // bytes and returns 300.
  WriteHandle(stream, line, strlen(line));
  return length;
}

}  // extern "C"

// The formatter behind the library's messages for std::out_of_range and
// the like (%s, %zu): the one above, not a second one from the library.
namespace __gnu_cxx {
int __snprintf_lite(char* out, size_t capacity, const char* format, va_list arguments);
int __snprintf_lite(char* out, size_t capacity, const char* format, va_list arguments) {
  return vsnprintf(out, capacity, format, arguments);
}
}  // namespace __gnu_cxx

namespace taviko::dos {

void WriteHandle(std::uint16_t handle, const void* data, std::size_t size) {
  const char* from = static_cast<const char*>(data);
  // An empty write makes no DOS call, which matters because function 40h with a count of zero cuts
  // a redirected file at its current position.
  while (size > 0) {
    std::uint16_t piece = size < TransferSize() ? static_cast<std::uint16_t>(size) : TransferSize();
    memcpy(TransferBuffer(), from, piece);
    RealModeRegisters registers;
    registers.eax = 0x4000;
    registers.ebx = handle;
    registers.ecx = piece;
    registers.ds = TransferSegment();
    CallReal(0x21, registers);
    // An error or a short write, such as on a full disk, drops the rest without telling the
    // caller.
    if (registers.Carry() || registers.Ax() != piece) return;
    from += piece;
    size -= piece;
  }
}

}  // namespace taviko::dos
