#pragma once

#include <memory>
#include <string_view>

namespace taviko {

// Where stream-mode output goes. Failed or short writes are ignored.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Write(std::string_view bytes) = 0;
  virtual void Flush() = 0;
};

// Standard output (file descriptor 1 / the standard output handle).
std::unique_ptr<ByteSink> OpenStandardOutput();

}  // namespace taviko
