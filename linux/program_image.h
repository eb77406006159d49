#pragma once

#include <elf.h>

// What the program knows of its own image: the auxiliary vector the kernel
// hands over, and the program headers it points to.
namespace taviko::lean {

// Keeps the program headers (AT_PHDR, AT_PHNUM), the page size and the
// random bytes (AT_RANDOM) of the auxiliary vector, ended by AT_NULL.
void TakeAuxiliaryVector(const Elf64_auxv_t* auxv);

// Sets up the thread-local storage of the one thread from PT_TLS, the
// thread pointer (FS) and the stack protector's guard. Ends the process
// when there is no memory for it.
void SetUpThreadStorage();

// The page size the kernel gave (4096 where it gave none).
unsigned long PageSize();

}  // namespace taviko::lean
