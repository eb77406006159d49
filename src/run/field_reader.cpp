#include "run/field_reader.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/run_error.h"
#include "base/upper_case.h"
#include "platform/file_names.h"

namespace taviko {
namespace {

struct DeviceWord {
  std::string_view word;
  ConfigSource source;  // cppcheck-suppress unusedStructMember
};

constexpr std::array<DeviceWord, 9> kDeviceWords{{
    {"KYBD", ConfigSource::kKeyboard},
    {"SCRN", ConfigSource::kOutputOnly},
    {"CONS", ConfigSource::kOutputOnly},
    {"COM1", ConfigSource::kSerialPort1},
    {"COM2", ConfigSource::kSerialPort2},
    {"LPT1", ConfigSource::kOutputOnly},
    {"LPT2", ConfigSource::kOutputOnly},
    {"LPT3", ConfigSource::kOutputOnly},
    {"PIPE", ConfigSource::kPipe},
}};

}  // namespace

ConfigSource ClassifyConfigName(std::string_view name) {
  if (name.size() < 5 || name[4] != ':') return ConfigSource::kFile;
  std::string word;
  for (char c : name.substr(0, 4)) word += RaiseLetter(c);
  auto device = std::find_if(kDeviceWords.begin(), kDeviceWords.end(),
                             [&](const DeviceWord& d) { return d.word == word; });
  return device == kDeviceWords.end() ? ConfigSource::kFile : device->source;
}

FieldReader::FieldReader(FileSystem& file_system, DeviceOpener& devices)
    : file_system_(file_system), devices_(devices) {}

void FieldReader::Open(std::string_view name) {
  if (stream_) Raise(ErrorKind::kFileAlreadyOpen, "open configuration");
  std::unique_ptr<ReadStream> stream;
  switch (ClassifyConfigName(name)) {
    case ConfigSource::kKeyboard:
      stream = devices_.OpenKeyboard();
      break;
    case ConfigSource::kSerialPort1:
      stream = devices_.OpenSerialPort(1, name.substr(5));
      break;
    case ConfigSource::kSerialPort2:
      stream = devices_.OpenSerialPort(2, name.substr(5));
      break;
    case ConfigSource::kOutputOnly:
      Raise(ErrorKind::kBadFileMode, "open " + std::string(name));
    case ConfigSource::kPipe:
      Raise(ErrorKind::kAdvancedFeature, "open " + std::string(name));
    case ConfigSource::kFile: {
      NormalisedName normalised = NormaliseFileName(name, file_system_);
      if (normalised.has_wildcard) Raise(ErrorKind::kBadFileName, "open " + std::string(name));
      stream = file_system_.OpenForReading(normalised.path);
      break;
    }
  }
  stream_ = std::move(stream);
  scanner_.emplace(*stream_);
  scanner_->CaptureInto(capture_);
}

StreamPosition FieldReader::Position() const {
  return scanner_ ? scanner_->Position() : StreamPosition{};
}

void FieldReader::CaptureInto(std::string* bytes) {
  capture_ = bytes;
  if (scanner_) scanner_->CaptureInto(bytes);
}

FieldScanner& FieldReader::Scanner() {
  if (!scanner_) Raise(ErrorKind::kBadFileNameOrNumber, "read configuration");
  return *scanner_;
}

std::string FieldReader::ReadText() { return Scanner().ReadText(); }

float FieldReader::ReadNumber() { return Scanner().ReadNumber(); }

void FieldReader::Close() {
  if (!stream_) return;
  scanner_.reset();
  std::unique_ptr<ReadStream> stream = std::move(stream_);
  stream->Close();
}

}  // namespace taviko
