// The whole run over the in-memory fakes, from a configuration's bytes read
// from a file, the keyboard or a serial port. A header picks the source,
// the display's size and whether standard output is the console; the rest
// is the configuration. Whatever the bytes, the run ends normally (exit 0),
// with the display restored.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "base/diagnostics.h"
#include "base/run_error.h"
#include "platform/interpreter_host.h"
#include "run/run_sequence.h"
#include "testing/memory_byte_sink.h"
#include "testing/memory_diagnostics.h"
#include "testing/memory_display.h"
#include "testing/memory_file_system.h"
#include "testing/memory_launcher.h"

namespace {

using namespace taviko;

void Check(bool holds) {
  if (!holds) std::abort();
}

// A device: delivers its bytes a line (up to a carriage return) or a chunk
// at a time.
class DeviceStream final : public ReadStream {
 public:
  DeviceStream(std::string_view bytes, std::size_t chunk, bool lines)
      : bytes_(bytes), chunk_(chunk), lines_(lines) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    std::size_t count = std::min({size, chunk_, bytes_.size()});
    if (lines_) {
      std::size_t line_end = bytes_.find('\r');
      if (line_end != std::string_view::npos) count = std::min(count, line_end + 1);
    }
    std::copy_n(bytes_.data(), count, buffer);
    bytes_.remove_prefix(count);
    return count;
  }
  void Close() override {}
  bool IsDevice() const override { return true; }

 private:
  std::string_view bytes_;
  std::size_t chunk_;
  bool lines_;
};

class Devices final : public DeviceOpener {
 public:
  Devices(std::string_view bytes, std::size_t chunk) : bytes_(bytes), chunk_(chunk) {}
  std::unique_ptr<ReadStream> OpenKeyboard() override {
    return std::make_unique<DeviceStream>(bytes_, chunk_, true);
  }
  std::unique_ptr<ReadStream> OpenSerialPort(int port, std::string_view) override {
    if (port != 1) Raise(ErrorKind::kDeviceUnavailable, "serial port");
    return std::make_unique<DeviceStream>(bytes_, chunk_, false);
  }

 private:
  std::string_view bytes_;
  std::size_t chunk_;
};

class FixedClock final : public Clock {
 public:
  explicit FixedClock(int hundredths) : hundredths_(hundredths) {}
  TimeOfDay Now() override { return {10, 20, 30, hundredths_}; }

 private:
  int hundredths_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4 || size > 200000) return 0;
  const int source = data[0] % 3;
  const int rows = data[1] == 0 ? 25 : 1 + data[1] % 40;
  const int columns = data[2] == 0 ? 80 : 1 + data[2] % 120;
  const bool console = (data[3] & 1) == 0;
  const std::size_t chunk = 1 + (data[3] >> 1);
  std::string_view config(reinterpret_cast<const char*>(data + 4), size - 4);

  MemoryDisplay display({rows, columns});
  MemoryByteSink sink;
  MemoryFileSystem files;
  files.AddFile("C:\\TAVIKO.CFG", std::string(config));
  for (const char* name : {"C:\\S\\LOGO.TXT", "C:\\S\\LOGO1.TXT", "C:\\S\\LOGO2.TXT",
                           "C:\\S\\LOGO3.ANS", "C:\\S\\LOGO.ANS"})
    files.AddFile(name, "variant");
  files.AddFile("C:\\S\\LOCKED.TXT", "locked", true);
  Devices devices(config, chunk);
  MemoryLauncher launcher;
  FixedClock clock(data[3] % 100);
  MemoryDiagnostics diagnostics;
  RunServices services{display,
                       sink,
                       console,
                       files,
                       devices,
                       launcher,
                       clock,
                       {"COMSPEC=C:\\COMMAND.COM"},
                       {},
                       diagnostics,
                       InterpreterHost{},
                       false};
  const char* tails[] = {"", "KYBD:", "COM1:9600,N,8,1"};
  int status = RunSequence(tails[source], services);
  Check(status == 0);
  Check(display.Restored() && display.CursorVisible());
  // Every run ends on row 21 (or the last row of a smaller display).
  Check(display.Cursor().row == std::min(rows, 21) && display.Cursor().column == 1);
  // One copy line per slot in use, each handed over as "/C COPY ...".
  Check(launcher.Starts().size() <= 5);
  for (const MemoryLauncher::Start& start : launcher.Starts())
    Check(start.argument_text.rfind("/C COPY ", 0) == 0);
  Check(files.Exists("C:\\S\\LOCKED.TXT"));
  return 0;
}
