/*
 * Serves the keyboard and the serial ports from one string. Both public opens build a name and
 * pass it to Open, which hands out a stream with its own copy of the text and of fail_close, so
 * later changes to those fields don't reach streams already open.
 */
#include "testing/memory_devices.h"

#include "base/run_error.h"

namespace taviko {
namespace {

class TextStream final : public ReadStream {
 public:
  TextStream(std::string text, bool fail_close) : text_(std::move(text)), fail_close_(fail_close) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    // Copies at most what is left, so a read at the end gives 0 and position_ never passes the
    // size.
    std::size_t n = text_.copy(buffer, size, position_);
    position_ += n;
    return n;
  }
  void Close() override {
    if (fail_close_) Raise(ErrorKind::kDeviceIoError, "close");
  }
  bool IsDevice() const override { return true; }

 private:
  std::string text_;
  bool fail_close_;
  std::size_t position_ = 0;
};

}  // namespace

std::unique_ptr<ReadStream> MemoryDevices::OpenKeyboard() { return Open("KYBD"); }

std::unique_ptr<ReadStream> MemoryDevices::OpenSerialPort(int port, std::string_view settings) {
  return Open("COM" + std::to_string(port) + ":" + std::string(settings));
}

std::unique_ptr<ReadStream> MemoryDevices::Open(std::string name) {
  // Raised before the name is recorded, so a refused open leaves no entry.
  if (!available) Raise(ErrorKind::kDeviceUnavailable, name);
  opened.push_back(std::move(name));
  return std::make_unique<TextStream>(text, fail_close);
}

}  // namespace taviko
