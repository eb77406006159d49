/*
 * Opens a serial device as a blocking byte stream and puts the line back as it was found when the
 * stream ends. OpenSerialDevice reads the current settings and time-outs before changing them,
 * then gives the handle and that saved state to SerialPort. Reads go straight to the handle; Close
 * or the destructor restores the saved state while the handle is still open. Failures in opening,
 * reading or an explicit Close are raised, whereas the destructor drops them.
 */
#include "platform/serial_port.h"

#include <string>
#include <vector>

#include "base/run_error.h"
#include "platform/win32/support.h"

namespace taviko {
namespace {

// A serial port: its previous line settings and time-outs are put back at
// the close.
class SerialPort final : public ReadStream {
 public:
  SerialPort(UniqueHandle port, const DCB& saved, const COMMTIMEOUTS& saved_timeouts)
      : port_(std::move(port)), saved_(saved), saved_timeouts_(saved_timeouts) {}
  // After Close the handle is no longer valid and PutBack does nothing; otherwise port_ closes
  // itself once this body has run.
  ~SerialPort() override { PutBack(); }
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Waits for at least one byte.
  std::size_t Read(char* buffer, std::size_t size) override {
    // A successful read of zero bytes means that the time-out of MAXDWORD - 1 milliseconds (about
    // 49 days) ran out, not that the stream ended, so the wait starts over.
    for (;;) {
      DWORD got = 0;
      auto wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 16));
      if (!ReadFile(port_.get(), buffer, wanted, &got, nullptr))
        Raise(ErrorKind::kDeviceIoError, "read serial port");
      if (got > 0) return got;
    }
  }
  void Close() override {
    // The settings can only be restored through the open handle, so this comes first; the handle
    // is closed even when restoring failed.
    bool settings_ok = PutBack();
    if (!port_.Close() || !settings_ok) Raise(ErrorKind::kDeviceIoError, "close serial port");
  }
  bool IsDevice() const override { return true; }

 private:
  bool PutBack() {
    if (!port_.valid()) return true;
    DCB saved = saved_;
    COMMTIMEOUTS timeouts = saved_timeouts_;
    bool ok = SetCommState(port_.get(), &saved) != 0;
    // The call stands left of `ok` so that the time-outs are restored even when the settings were
    // refused.
    return SetCommTimeouts(port_.get(), &timeouts) != 0 && ok;
  }

  UniqueHandle port_;
  DCB saved_;
  COMMTIMEOUTS saved_timeouts_;
};

BYTE ParityCode(char parity) {
  switch (parity) {
    case 'N':
      return NOPARITY;
    case 'O':
      return ODDPARITY;
    case 'S':
      return SPACEPARITY;
    case 'M':
      return MARKPARITY;
    default:
      return EVENPARITY;
  }
}

// Raw input; flow control and modem lines only as the options ask.
void SetLine(DCB& line, const SerialSettings& settings) {
  line.BaudRate = static_cast<DWORD>(settings.speed);
  line.ByteSize = static_cast<BYTE>(settings.data_bits);
  line.Parity = ParityCode(settings.parity);
  line.StopBits = settings.stop_bits == 2 ? TWOSTOPBITS : ONESTOPBIT;
  line.fBinary = TRUE;
  line.fParity = settings.parity != 'N' || settings.check_parity ? TRUE : FALSE;
  line.fOutxCtsFlow = settings.cts_handshake ? TRUE : FALSE;
  line.fOutxDsrFlow = settings.dsr_handshake ? TRUE : FALSE;
  line.fDtrControl = DTR_CONTROL_ENABLE;
  line.fDsrSensitivity = settings.dsr_handshake ? TRUE : FALSE;
  line.fOutX = FALSE;
  line.fInX = FALSE;
  line.fErrorChar = FALSE;
  line.fNull = FALSE;
  // `rts_off` wins over `cts_handshake`: with both set, RTS stays off while output still waits for
  // CTS.
  line.fRtsControl = settings.rts_off         ? RTS_CONTROL_DISABLE
                     : settings.cts_handshake ? RTS_CONTROL_HANDSHAKE
                                              : RTS_CONTROL_ENABLE;
  line.fAbortOnError = FALSE;
}

}  // namespace

std::string DefaultSerialDevice(int port) { return port == 1 ? "\\\\.\\COM1" : "\\\\.\\COM2"; }

std::unique_ptr<ReadStream> OpenSerialDevice(const std::string& device_path,
                                             const SerialSettings& settings) {
  UniqueHandle port(CreateFileW(Utf8ToWide(device_path).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                nullptr, OPEN_EXISTING, 0, nullptr));
  if (!port.valid()) {
    Raise(GetLastError() == ERROR_ACCESS_DENIED ? ErrorKind::kPathFileAccessError
                                                : ErrorKind::kDeviceUnavailable,
          "open " + device_path);
  }
  DCB saved{};
  saved.DCBlength = sizeof(saved);
  COMMTIMEOUTS saved_timeouts{};
  if (GetFileType(port.get()) != FILE_TYPE_CHAR || !GetCommState(port.get(), &saved) ||
      !GetCommTimeouts(port.get(), &saved_timeouts))
    Raise(ErrorKind::kDeviceUnavailable, "serial port " + device_path);
  // Starting from the current settings keeps the values of the fields that SetLine leaves alone.
  DCB line = saved;
  SetLine(line, settings);
  // A read returns what has arrived as soon as one byte is there.
  COMMTIMEOUTS timeouts{MAXDWORD, MAXDWORD, MAXDWORD - 1, 0, 0};
  if (!SetCommState(port.get(), &line) || !SetCommTimeouts(port.get(), &timeouts)) {
    // The settings may have been taken and only the time-outs refused, so the settings are put
    // back; the time-outs are still the old ones here.
    SetCommState(port.get(), &saved);
    Raise(ErrorKind::kDeviceUnavailable, "serial port " + device_path);
  }
  return std::make_unique<SerialPort>(std::move(port), saved, saved_timeouts);
}

}  // namespace taviko
