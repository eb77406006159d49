#pragma once

#include <string>
#include <string_view>

#include "platform/byte_sink.h"

namespace taviko {

// An in-memory standard output for tests: keeps every byte written and
// counts the flushes.
class MemoryByteSink final : public ByteSink {
 public:
  void Write(std::string_view bytes) override { bytes_.append(bytes); }
  void Flush() override { ++flushes_; }

  const std::string& bytes() const { return bytes_; }
  int flushes() const { return flushes_; }
  // Forgets what was written so far.
  void Clear() { bytes_.clear(); }

 private:
  std::string bytes_;
  int flushes_ = 0;
};

}  // namespace taviko
