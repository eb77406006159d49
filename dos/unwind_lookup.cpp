// The unwinder's search for the frame description of an address: one pass
// over the image's .eh_frame (ended by a zero length, see image.ld). The
// library's own search (for programs with shared objects and registered
// frames) is ten times the size, and a sorted table for a binary search
// would cost 8 bytes per function for what only a thrown exception needs.

#include <cstdint>
#include <cstring>

extern "C" char __eh_frame_start[];

namespace {

// DWARF pointer encodings: the value's format in the low nibble, how it is
// applied in the high one.
constexpr std::uint8_t kEncodingOmit = 0xFF;
constexpr std::uint8_t kFormatMask = 0x0F;
constexpr std::uint8_t kApplicationMask = 0x70;
constexpr std::uint8_t kAbsolute = 0x00;
constexpr std::uint8_t kUdata4 = 0x03;
constexpr std::uint8_t kSdata4 = 0x0B;
constexpr std::uint8_t kPcRelative = 0x10;

std::uint32_t Read32(const char* at) {
  std::uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

const char* SkipLeb128(const char* at) {
  while ((*at & 0x80) != 0) ++at;
  return at + 1;
}

std::uint32_t ReadUleb128(const char*& at) {
  std::uint32_t value = 0;
  int shift = 0;
  for (;;) {
    auto byte = static_cast<std::uint8_t>(*at++);
    value |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return value;
    shift += 7;
  }
}

// The encoding of the addresses in the frame descriptions of `cie` ('R' of
// its augmentation; absolute when there is none), or kEncodingOmit when
// the augmentation is one this search does not read.
std::uint8_t AddressEncoding(const char* cie) {
  const char* at = cie + 8;  // length and CIE id
  std::uint8_t version = static_cast<std::uint8_t>(*at++);
  const char* augmentation = at;
  at += std::strlen(augmentation) + 1;
  if (version >= 4) at += 2;                    // address and segment selector sizes
  at = SkipLeb128(at);                          // code alignment
  at = SkipLeb128(at);                          // data alignment
  at = version == 1 ? at + 1 : SkipLeb128(at);  // return address register
  if (augmentation[0] != 'z') return augmentation[0] == '\0' ? kAbsolute : kEncodingOmit;
  ReadUleb128(at);  // augmentation data length
  for (const char* letter = augmentation + 1; *letter != '\0'; ++letter) {
    if (*letter == 'R') return static_cast<std::uint8_t>(*at);
    if (*letter == 'L') {
      ++at;
    } else if (*letter == 'P') {
      std::uint8_t encoding = static_cast<std::uint8_t>(*at++);
      if ((encoding & kFormatMask) != kAbsolute && (encoding & kFormatMask) != kUdata4 &&
          (encoding & kFormatMask) != kSdata4)
        return kEncodingOmit;
      at += 4;
    } else if (*letter != 'S' && *letter != 'B') {
      return kEncodingOmit;
    }
  }
  return kAbsolute;
}

}  // namespace

extern "C" {

// As the unwinder declares it: the bases of the relative encodings, and the
// start of the function found.
struct dwarf_eh_bases {
  void* tbase;
  void* dbase;
  void* func;
};

// The frame description of the function holding `pc`, or nullptr.
const void* _Unwind_Find_FDE(void* pc, dwarf_eh_bases* bases);

const void* _Unwind_Find_FDE(void* pc, dwarf_eh_bases* bases) {
  auto address = reinterpret_cast<std::uintptr_t>(pc);
  const char* last_cie = nullptr;
  std::uint8_t encoding = kEncodingOmit;
  for (const char* entry = __eh_frame_start;; entry += 4 + Read32(entry)) {
    std::uint32_t length = Read32(entry);
    if (length == 0 || length == 0xFFFFFFFFu) return nullptr;  // the end; 64-bit: not here
    std::uint32_t cie_offset = Read32(entry + 4);
    if (cie_offset == 0) continue;  // a CIE
    const char* cie = entry + 4 - cie_offset;
    if (cie != last_cie) {
      last_cie = cie;
      encoding = AddressEncoding(cie);
    }
    std::uint8_t format = encoding & kFormatMask;
    if (encoding == kEncodingOmit || (encoding & kApplicationMask) > kPcRelative ||
        (format != kAbsolute && format != kUdata4 && format != kSdata4))
      continue;
    std::uintptr_t start = Read32(entry + 8);
    if ((encoding & kApplicationMask) == kPcRelative)
      start += reinterpret_cast<std::uintptr_t>(entry + 8);
    if (address - start < Read32(entry + 12)) {
      bases->tbase = nullptr;
      bases->dbase = nullptr;
      bases->func = reinterpret_cast<void*>(start);
      return entry;
    }
  }
}

}  // extern "C"
