// Standard output and standard error of the C library (the DOS handles 1
// and 2, written through DOS); the formatting is format.cpp's. Compiled
// without built-ins, as libc.cpp.

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "dos/c_library.h"
#include "dos/real_mode.h"

using std::size_t;

extern "C" {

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
// the like (%s, %zu): format.cpp's, not a second one from the library.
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
