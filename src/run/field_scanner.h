#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace taviko {

// The longest raw field text accepted, in characters collected.
inline constexpr std::size_t kMaxFieldLength = 32766;

// The most bytes read from a device (keyboard, serial line) for one
// configuration: 1 MiB. Bytes that a field drops (NULs, line feeds, blanks
// before a field) count toward no field's length, so a line that sends
// them without end would be read forever; thirteen fields of the longest
// length with their line ends need 13 * 32768 = 425984 bytes, and a device
// that has sent well over twice that is given up. Files are not bounded:
// they end.
inline constexpr std::size_t kMaxDeviceBytes = 32 * (kMaxFieldLength + 2);

// Where a character stands in a file or device: the count of characters
// taken before it, and its line and column (1-based; a line ends at a
// carriage return, a line feed or the two together, as text editors count
// lines).
struct StreamPosition {
  std::uint64_t offset = 0;
  std::uint64_t line = 1;
  std::uint64_t column = 1;
  // Line feeds taken without a carriage return right before them (lines
  // saved with Unix line ends).
  std::uint64_t lone_line_feeds = 0;
};

// The characters of a file or device, read once from the start. The end of
// data is the physical end or the first Ctrl-Z, and once met it stays met.
// At most the one character returned by Peek is held back: a field may look
// at it and leave it for the next one.
class CharStream {
 public:
  static constexpr int kEnd = -1;

  explicit CharStream(ReadStream& source);

  // The next character (0..255) without taking it, or kEnd. Reads from the
  // source only when nothing is held; a refused read raises as the source
  // does, and a device that has delivered more than kMaxDeviceBytes raises
  // kStringTooLong.
  int Peek();
  // Takes the character that Peek returned.
  void Take() {
    char c = buffer_[position_++];
    ++where_.offset;
    if (capture_ != nullptr) capture_->push_back(c);
    if (c == '\n' && previous_ != '\r') ++where_.lone_line_feeds;
    if (c == '\r' || (c == '\n' && previous_ != '\r')) {
      ++where_.line;
      where_.column = 1;
    } else if (c != '\n') {
      ++where_.column;
    }
    previous_ = c;
  }
  bool IsDevice() const { return device_; }
  // Where the next character to be taken stands.
  const StreamPosition& Position() const { return where_; }
  // From now on every character taken is also appended to `bytes`
  // (nullptr: no longer). Reading is the same either way.
  void CaptureInto(std::string* bytes) { capture_ = bytes; }

 private:
  ReadStream& source_;
  bool device_;
  std::vector<char> buffer_;
  std::size_t position_ = 0;
  std::size_t size_ = 0;
  std::size_t delivered_ = 0;
  bool ended_ = false;
  StreamPosition where_;
  char previous_ = '\0';
  std::string* capture_ = nullptr;
};

// Reads the comma- or line-separated fields of a configuration from a byte
// source. A line end is a carriage return, with one line feed right behind
// it taken along (for a device, nothing behind the carriage return is looked
// at). NUL bytes inside a field are dropped.
//
// Every read first skips blanks; meeting the end of data there raises
// kInputPastEnd (a field that has begun ends quietly at the end of data). A
// raw field text over kMaxFieldLength characters raises kStringTooLong, and
// so does a device past kMaxDeviceBytes.
class FieldScanner {
 public:
  explicit FieldScanner(ReadStream& source) : chars_(source) {}

  // A quoted text ("..." keeps commas, blanks and line ends; the characters
  // after the closing mark, blanks skipped, start the next field unless they
  // are a comma or line end), or an unquoted text up to a comma or carriage
  // return (line feeds dropped), leading blanks and tabs and trailing blanks
  // removed.
  std::string ReadText();
  // A number up to a blank, comma or carriage return, valued by
  // ParseNumberText (which raises kOverflow or kIllegalFunctionCall).
  float ReadNumber();

  const StreamPosition& Position() const { return chars_.Position(); }
  void CaptureInto(std::string* bytes) { chars_.CaptureInto(bytes); }

 private:
  void StartField();
  void Append(std::string& raw, int c);
  void TakeLineFeedAfterReturn();
  void EndAfterQuoteOrBlank();
  std::string ReadQuotedRaw();
  enum class FieldKind { kText, kNumber };
  // The raw text of an unquoted text or a number field, up to a comma, a
  // line end, the end of data or (numbers only) a blank. NUL bytes are
  // dropped, and so is a carriage return right after a line feed; line feeds
  // are dropped from texts and kept in numbers.
  std::string ReadUnquotedRaw(FieldKind kind);

  CharStream chars_;
};

// The value of a raw text field: leading blanks and tabs skipped; then either
// the part between a quotation mark and the next one (or the end), or the
// rest with trailing blanks removed.
std::string TextFieldValue(const std::string& raw);

}  // namespace taviko
