/*
 * Turns a configuration name into an open source of fields. Open classifies the name, gets a
 * stream from the device opener or the file system and puts a FieldScanner on it; the read calls
 * then go through that scanner until Close drops both. Only files pass the ownership check and are
 * wrapped in the byte bound. The reason for a refusal is kept in one string of the reader, which
 * the wrapper also writes to.
 */
#include "run/field_reader.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/run_error.h"
#include "base/text.h"
#include "base/upper_case.h"
#include "platform/file_names.h"

namespace taviko {
namespace {

struct DeviceWord {
  std::string_view word;
  ConfigSource source;  // cppcheck-suppress unusedStructMember
};

// The words are upper case and have no colon, because ClassifyConfigName raises the letters and
// tests the colon before it looks here.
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

// A file read through the size bound: the first kMaxConfigBytes bytes,
// then the end of the file if it ends there, else a refusal.
class BoundedStream final : public ReadStream {
 public:
  BoundedStream(std::unique_ptr<ReadStream> file, std::string& failure_reason)
      : file_(std::move(file)), failure_reason_(failure_reason) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    // The request is cut to what is left of the bound: with 4194300 bytes taken and 4096 asked
    // for, the file is asked for 4.
    if (taken_ < kMaxConfigBytes) {
      std::size_t n = file_->Read(buffer, std::min(size, kMaxConfigBytes - taken_));
      taken_ += n;
      return n;
    }
    // At the bound, one more byte tells a file that ends exactly there, which is a normal end,
    // from a longer one, which is refused. The probed byte is never delivered.
    char probe = 0;
    if (size == 0 || file_->Read(&probe, 1) == 0) return 0;
    failure_reason_ =
        JoinParts({"holds no thirteen fields within its first ",
                   std::to_string(kMaxConfigBytes >> 20), " MiB (a run reads no further)"});
    Raise(ErrorKind::kInputPastEnd, "read configuration");
  }
  void Close() override { file_->Close(); }
  bool IsDevice() const override { return file_->IsDevice(); }
  std::optional<FileOwnership> Ownership() const override { return file_->Ownership(); }

 private:
  std::unique_ptr<ReadStream> file_;
  // Refers to the reader's own string, so the reader must stay in place for as long as this stream
  // exists.
  std::string& failure_reason_;
  std::size_t taken_ = 0;
};

}  // namespace

ConfigSource ClassifyConfigName(std::string_view name) {
  // The size test comes first because name[4] needs five characters. "COM1" is therefore a file,
  // while "com1:" is the serial port with empty settings.
  if (name.size() < 5 || name[4] != ':') return ConfigSource::kFile;
  std::string word;
  for (char c : name.substr(0, 4)) word += RaiseLetter(c);
  auto device = std::find_if(kDeviceWords.begin(), kDeviceWords.end(),
                             [&](const DeviceWord& d) { return d.word == word; });
  return device == kDeviceWords.end() ? ConfigSource::kFile : device->source;
}

FieldReader::FieldReader(FileSystem& file_system, DeviceOpener& devices, bool runs_as_root)
    : file_system_(file_system), devices_(devices), runs_as_root_(runs_as_root) {}

void FieldReader::Open(std::string_view name) {
  if (stream_) Raise(ErrorKind::kFileAlreadyOpen, "open configuration");
  // Cleared only after the check above, so an Open refused because something is already open
  // leaves the earlier reason as it was.
  failure_reason_.clear();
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
      Raise(ErrorKind::kBadFileMode, JoinParts({"open ", name}));
    case ConfigSource::kPipe:
      Raise(ErrorKind::kAdvancedFeature, JoinParts({"open ", name}));
    case ConfigSource::kFile: {
      NormalisedName normalised = NormaliseFileName(name, file_system_);
      if (normalised.has_wildcard) Raise(ErrorKind::kBadFileName, JoinParts({"open ", name}));
      stream = file_system_.OpenForReading(normalised.path);
      // The check takes the opened stream, not the path, so the ownership judged is that of the
      // very file that will be read. It runs before any byte is taken.
      RefuseUntrusted(*stream, normalised.path);
      stream = std::make_unique<BoundedStream>(std::move(stream), failure_reason_);
      break;
    }
  }
  // Set only once every step above has succeeded: an Open that raises leaves the reader closed,
  // and another can follow. The scanner is made from the member, not the local, since it keeps
  // using the stream.
  stream_ = std::move(stream);
  scanner_.emplace(*stream_);
  scanner_->CaptureInto(capture_);
}

void FieldReader::RefuseUntrusted(ReadStream& stream, const std::string& full_path) {
  if (!runs_as_root_) return;
  std::optional<FileOwnership> ownership = stream.Ownership();
  TrustProblem problem = ConfigFileTrust(ownership, runs_as_root_);
  if (problem == TrustProblem::kTrusted) return;
  std::string host_path = file_system_.HostPath(full_path).value_or(full_path);
  failure_reason_ =
      JoinParts({"is not trusted: ", TrustReason(problem, *ownership, host_path, "root")});
  // A failing close must not replace the permission error raised below, which is what the caller
  // needs to see.
  try {
    stream.Close();
  } catch (const RunError&) {
    // Refused for trust all the same.
  }
  Raise(ErrorKind::kPermissionDenied, JoinParts({"open ", full_path}));
}

StreamPosition FieldReader::Position() const {
  return scanner_ ? scanner_->Position() : StreamPosition{};
}

void FieldReader::CaptureInto(std::string* bytes) {
  // Remembered even when nothing is open, as Open passes it to each new scanner. The text must
  // outlive the reading, or be replaced with nullptr first.
  capture_ = bytes;
  if (scanner_) scanner_->CaptureInto(bytes);
}

FieldScanner& FieldReader::Scanner() {
  // Reached by a read before Open or after Close, when there is no scanner to use.
  if (!scanner_) Raise(ErrorKind::kBadFileNameOrNumber, "read configuration");
  return *scanner_;
}

std::string FieldReader::ReadText() { return Scanner().ReadText(); }

float FieldReader::ReadNumber() { return Scanner().ReadNumber(); }

void FieldReader::Close() {
  if (!stream_) return;
  // The scanner goes first because it refers to the stream. Moving the stream into a local empties
  // the member before the close, so the reader counts as closed even if that raises.
  scanner_.reset();
  std::unique_ptr<ReadStream> stream = std::move(stream_);
  stream->Close();
}

}  // namespace taviko
