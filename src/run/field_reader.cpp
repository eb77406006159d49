#include "run/field_reader.h"

#include "run/run_error.h"

namespace taviko {

// Placeholder until the configuration reader lands: one field per line.
FieldReader::FieldReader(FileSystem& file_system, DeviceOpener& devices)
    : file_system_(file_system), devices_(devices) {}

void FieldReader::Open(std::string_view name) {
  stream_ = file_system_.OpenForReading(std::string(name));
}

std::string FieldReader::ReadText() {
  std::string field;
  char c;
  bool any = false;
  while (stream_->Read(&c, 1) == 1) {
    any = true;
    if (c == '\n') break;
    if (c != '\r') field += c;
  }
  if (!any) Raise(ErrorKind::kInputPastEnd, "ReadText");
  return field;
}

float FieldReader::ReadNumber() { return std::stof("0" + ReadText()); }

void FieldReader::Close() {
  if (stream_) stream_->Close();
  stream_.reset();
}

}  // namespace taviko
