// The program's view of its own image: the program headers found through
// the auxiliary vector, the thread-local storage they describe, and the
// look-ups the unwinder makes in them (dl_iterate_phdr, _dl_find_object).
// Compiled without the stack protector: it sets up the guard.

#include "linux/program_image.h"

#include <asm/prctl.h>
#include <dlfcn.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/syscall.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "linux/system_call.h"

namespace {

const Elf64_Phdr* program_headers = nullptr;
std::size_t program_header_count = 0;
std::uintptr_t load_bias = 0;  // 0 for a program linked at its address
const unsigned char* random_bytes = nullptr;
unsigned long page_size = 4096;
void* tls_data = nullptr;

// The thread control block as the compiler reaches it through FS: itself
// at 0 (the thread pointer), the stack protector's guard at 0x28.
struct ThreadControlBlock {
  void* self;
  void* dtv;
  void* self_again;
  int multiple_threads;
  int gscope;
  std::uintptr_t sysinfo;
  std::uintptr_t stack_guard;
  std::uintptr_t pointer_guard;
  std::uintptr_t unused[24];
};
static_assert(offsetof(ThreadControlBlock, stack_guard) == 0x28);
static_assert(offsetof(ThreadControlBlock, pointer_guard) == 0x30);

// Room for the thread-local storage of this program and the control block
// without asking for memory; a larger one is mapped.
alignas(64) unsigned char static_tls_area[2048];

const Elf64_Phdr* FindHeader(Elf64_Word type) {
  for (std::size_t i = 0; i < program_header_count; ++i) {
    if (program_headers[i].p_type == type) return &program_headers[i];
  }
  return nullptr;
}

std::uintptr_t RoundUp(std::uintptr_t value, std::uintptr_t alignment) {
  return (value + alignment - 1) & ~(alignment - 1);
}

unsigned char* TlsArea(std::size_t size) {
  if (size <= sizeof static_tls_area) return static_tls_area;
  long mapped =
      taviko::lean::SystemCall(SYS_mmap, 0, static_cast<long>(size), PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped < 0 && mapped > -4096) {
    taviko::lean::WriteStandardError("out of memory for thread-local storage\n");
    taviko::lean::ExitProcess(127);
  }
  return reinterpret_cast<unsigned char*>(mapped);
}

void SetGuards(ThreadControlBlock& block) {
  std::uintptr_t guard = 0;
  std::uintptr_t pointer_guard = 0;
  if (random_bytes != nullptr) {
    std::memcpy(&guard, random_bytes, sizeof guard);
    std::memcpy(&pointer_guard, random_bytes + 8, sizeof pointer_guard);
  }
  // The low byte is zero, so that a string copy cannot write the guard.
  block.stack_guard = guard & ~std::uintptr_t{0xFF};
  block.pointer_guard = pointer_guard;
}

}  // namespace

namespace taviko::lean {

void TakeAuxiliaryVector(const Elf64_auxv_t* auxv) {
  for (; auxv->a_type != AT_NULL; ++auxv) {
    std::uintptr_t value = auxv->a_un.a_val;
    if (auxv->a_type == AT_PHDR) program_headers = reinterpret_cast<const Elf64_Phdr*>(value);
    if (auxv->a_type == AT_PHNUM) program_header_count = value;
    if (auxv->a_type == AT_PAGESZ && value != 0) page_size = value;
    if (auxv->a_type == AT_RANDOM) random_bytes = reinterpret_cast<const unsigned char*>(value);
  }
  if (const Elf64_Phdr* self = FindHeader(PT_PHDR))
    load_bias = reinterpret_cast<std::uintptr_t>(program_headers) - self->p_vaddr;
}

// Variant II of the x86-64 ABI: the block ends at the thread pointer, which
// is aligned as PT_TLS asks, and the control block follows it.
void SetUpThreadStorage() {
  const Elf64_Phdr* tls = FindHeader(PT_TLS);
  std::uintptr_t alignment = 64;
  std::uintptr_t offset = 0;
  if (tls != nullptr) {
    if (tls->p_align > alignment) alignment = tls->p_align;
    offset = RoundUp(tls->p_memsz, tls->p_align == 0 ? 1 : tls->p_align);
  }
  unsigned char* area = TlsArea(offset + alignment + sizeof(ThreadControlBlock));
  auto pointer = RoundUp(reinterpret_cast<std::uintptr_t>(area) + offset, alignment);
  auto* block = reinterpret_cast<ThreadControlBlock*>(pointer);
  if (tls != nullptr) {
    auto* start = reinterpret_cast<unsigned char*>(pointer - offset);
    std::memcpy(start, reinterpret_cast<const void*>(tls->p_vaddr + load_bias), tls->p_filesz);
    std::memset(start + tls->p_filesz, 0, tls->p_memsz - tls->p_filesz);
    tls_data = start;
  }
  *block = {};
  block->self = block;
  block->self_again = block;
  SetGuards(*block);
  SystemCall(SYS_arch_prctl, ARCH_SET_FS, static_cast<long>(pointer));
}

unsigned long PageSize() { return page_size; }

}  // namespace taviko::lean

extern "C" {

// The one object there is: the program.
int dl_iterate_phdr(int (*callback)(dl_phdr_info*, std::size_t, void*), void* data) {
  dl_phdr_info info{};
  info.dlpi_addr = load_bias;
  info.dlpi_name = "";
  info.dlpi_phdr = program_headers;
  info.dlpi_phnum = static_cast<Elf64_Half>(program_header_count);
  info.dlpi_adds = 1;
  info.dlpi_tls_modid = FindHeader(PT_TLS) != nullptr ? 1 : 0;
  info.dlpi_tls_data = tls_data;
  return callback(&info, sizeof info, data);
}

// The unwinder's search for the frame descriptions of an address: the
// program's PT_GNU_EH_FRAME (the sorted table that the link writes with
// --eh-frame-hdr) when the address lies in one of its loaded segments.
int _dl_find_object(void* address, dl_find_object* result) noexcept {
  auto at = reinterpret_cast<std::uintptr_t>(address);
  std::uintptr_t low = ~std::uintptr_t{0};
  std::uintptr_t high = 0;
  bool inside = false;
  for (std::size_t i = 0; i < program_header_count; ++i) {
    const Elf64_Phdr& header = program_headers[i];
    if (header.p_type != PT_LOAD) continue;
    std::uintptr_t start = header.p_vaddr + load_bias;
    std::uintptr_t end = start + header.p_memsz;
    if (start < low) low = start;
    if (end > high) high = end;
    if (at >= start && at < end) inside = true;
  }
  if (!inside) return -1;
  const Elf64_Phdr* frames = FindHeader(PT_GNU_EH_FRAME);
  *result = {};
  result->dlfo_map_start = reinterpret_cast<void*>(low);
  result->dlfo_map_end = reinterpret_cast<void*>(high);
  result->dlfo_eh_frame =
      frames != nullptr ? reinterpret_cast<void*>(frames->p_vaddr + load_bias) : nullptr;
  return 0;
}

}  // extern "C"
