#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/device_opener.h"
#include "platform/file_system.h"
#include "run/field_scanner.h"

namespace taviko {

// What a configuration name denotes.
enum class ConfigSource {
  kFile,
  kKeyboard,     // KYBD:
  kSerialPort1,  // COM1:settings
  kSerialPort2,  // COM2:settings
  kOutputOnly,   // SCRN:, CONS:, LPT1: to LPT3:, which cannot be read
  kPipe,         // PIPE:, not supported
};

// The most a configuration file is read for its thirteen fields.
inline constexpr std::size_t kMaxConfigBytes = std::size_t{4} << 20;

// A name is a device when its 5th character is a colon and its first four,
// in any letter case, are one of KYBD, SCRN, CONS, COM1, COM2, LPT1, LPT2,
// LPT3, PIPE. Everything else names a file.
ConfigSource ClassifyConfigName(std::string_view name);

// Reads the fields of a configuration file or device, one after another from
// the start, by the rules of FieldScanner. One file or device is open at a
// time. Every failure raises RunError.
//
// Files are opened through NormaliseFileName and FileSystem::OpenForReading,
// read only and never created. The exclusive "deny read" sharing of the
// original platform has no POSIX counterpart: the host file system takes no
// lock on a configuration file, which is only ever read, and the need for a
// system version with sharing support is always met. The serial ports are
// held with an exclusive advisory lock (see OpenSerialDevice).
//
// A file is read for at most kMaxConfigBytes bytes: a read that needs more
// raises kInputPastEnd. When `runs_as_root`, a file that root did not own
// alone (ConfigFileTrust of the opened file) is refused by Open.
class FieldReader {
 public:
  FieldReader(FileSystem& file_system, DeviceOpener& devices, bool runs_as_root = false);

  // Opens a file or a device ("KYBD:", "COM1:9600,N,8,1"). Raises
  // kFileAlreadyOpen when one is open; kBadFileMode for SCRN:, CONS: and
  // LPT1: to LPT3:; kAdvancedFeature for PIPE:; kBadFileName for a name
  // with a wildcard or one that the file name rules refuse;
  // kPermissionDenied for a file that a run as root does not trust (then
  // closed again); whatever the device or the file system raise when they
  // refuse the open.
  void Open(std::string_view name);
  // The next field as a text. Raises kInputPastEnd when the data ends before
  // the field starts, kStringTooLong for a field over kMaxFieldLength, and
  // whatever a refused read raises.
  std::string ReadText();
  // The next field as a single. Raises as ReadText, and kOverflow or
  // kIllegalFunctionCall for a number that breaks the number rules.
  float ReadNumber();
  // Releases the file or device; does nothing when none is open. Raises when
  // the system refuses the close (the reader is closed all the same).
  void Close();
  bool IsOpen() const { return stream_ != nullptr; }

  // For a report of what was read: where the next read starts taking
  // characters (the start before anything is open), and a text that every
  // character taken from now on is appended to (nullptr: none). Neither
  // changes what is read.
  StreamPosition Position() const;
  void CaptureInto(std::string* bytes);

  // After an Open refused for trust, or a read stopped by the size bound:
  // what the file is, said after its name ("is not trusted: it is writable
  // by its group (chmod go-w /srv/bbs/taviko.cfg)"). Empty otherwise.
  const std::string& FailureReason() const { return failure_reason_; }

 private:
  FieldScanner& Scanner();
  // Raises kPermissionDenied, with the reason kept, for a file this run
  // does not trust.
  void RefuseUntrusted(ReadStream& stream, const std::string& full_path);

  FileSystem& file_system_;
  DeviceOpener& devices_;
  std::unique_ptr<ReadStream> stream_;
  std::optional<FieldScanner> scanner_;
  std::string* capture_ = nullptr;
  bool runs_as_root_;
  std::string failure_reason_;
};

}  // namespace taviko
