#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/devices.h"
#include "platform/file_system.h"

namespace taviko {

inline constexpr std::size_t kMaxFieldLength = 32766;

// Reads the comma- or line-separated fields of a configuration file or
// device, one after another from the start. Every failure raises RunError.
class FieldReader {
 public:
  FieldReader(FileSystem& file_system, DeviceOpener& devices);

  // Opens a file (through the file name rules) or a device ("KYBD:",
  // "COM1:9600,N,8,1"). Raises for the devices that cannot be read and for
  // any refusal by the file system.
  void Open(std::string_view name);
  // The next field as a text. Raises kInputPastEnd when the data ends before
  // the field starts, kStringTooLong for a field over kMaxFieldLength.
  std::string ReadText();
  // The next field as a single. Raises as ReadText, and kOverflow or
  // kIllegalFunctionCall for a number that breaks the number rules.
  float ReadNumber();
  // Releases the file or device; does nothing when none is open.
  void Close();
  bool IsOpen() const { return stream_ != nullptr; }

 private:
  FileSystem& file_system_;
  DeviceOpener& devices_;
  std::unique_ptr<ReadStream> stream_;
};

}  // namespace taviko
