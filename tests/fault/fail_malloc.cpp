// An allocation-failing shim for the fault tests, loaded with LD_PRELOAD:
// the first TAVIKO_FAIL_MALLOC_AFTER calls of malloc, calloc and realloc
// succeed, every later one returns NULL with ENOMEM. Without the variable
// nothing fails.
#include <cerrno>
#include <cstddef>
#include <cstdlib>

extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);
extern "C" void* __libc_realloc(void* old, std::size_t size);

namespace {

constexpr long long kNotRead = -2;
constexpr long long kNever = -1;
long long allowed = kNotRead;

bool MayAllocate() {
  if (allowed == kNotRead) {
    const char* setting = std::getenv("TAVIKO_FAIL_MALLOC_AFTER");
    allowed = setting ? std::atoll(setting) : kNever;
  }
  if (allowed == kNever) return true;
  if (allowed == 0) {
    errno = ENOMEM;
    return false;
  }
  --allowed;
  return true;
}

}  // namespace

extern "C" void* malloc(std::size_t size) { return MayAllocate() ? __libc_malloc(size) : nullptr; }

extern "C" void* calloc(std::size_t count, std::size_t size) {
  return MayAllocate() ? __libc_calloc(count, size) : nullptr;
}

extern "C" void* realloc(void* old, std::size_t size) {
  return MayAllocate() ? __libc_realloc(old, size) : nullptr;
}
