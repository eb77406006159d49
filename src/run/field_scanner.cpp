/*
 * Cuts a stream of characters into fields and turns each into a text or a number. CharStream
 * buffers the source and lets the scanner look one character ahead. Each read skips leading
 * blanks, collects the raw characters up to a delimiter, which it consumes, and then interprets
 * them, so the next read starts at the following field.
 */
#include "run/field_scanner.h"

#include "base/run_error.h"
#include "run/number_rules.h"

namespace taviko {
namespace {

constexpr std::size_t kBufferSize = 4096;
constexpr char kCtrlZ = '\x1a';
constexpr int kBlank = ' ';
constexpr int kQuote = '"';
constexpr int kComma = ',';
constexpr int kReturn = '\r';
constexpr int kLineFeed = '\n';
constexpr int kNul = '\0';

}  // namespace

CharStream::CharStream(ReadStream& source)
    : source_(source), device_(source.IsDevice()), buffer_(kBufferSize) {}

int CharStream::Peek() {
  // The end is final: once it is seen, the source is not read again, even if bytes follow a
  // Ctrl-Z.
  if (ended_) return kEnd;
  if (position_ == size_) {
    size_ = source_.Read(buffer_.data(), buffer_.size());
    position_ = 0;
    delivered_ += size_;
    if (device_ && delivered_ > kMaxDeviceBytes) {
      ended_ = true;
      Raise(ErrorKind::kStringTooLong, "configuration device");
    }
    if (size_ == 0) {
      ended_ = true;
      return kEnd;
    }
  }
  char c = buffer_[position_];
  if (c == kCtrlZ) {
    ended_ = true;
    return kEnd;
  }
  // Without the cast, a byte such as 0xE9 would come out negative where char is signed, instead of
  // as 233.
  return static_cast<unsigned char>(c);
}

void FieldScanner::StartField() {
  while (chars_.Peek() == kBlank) chars_.Take();
  if (chars_.Peek() == CharStream::kEnd) Raise(ErrorKind::kInputPastEnd, "configuration field");
}

void FieldScanner::Append(std::string& raw, int c) {
  if (raw.size() >= kMaxFieldLength) Raise(ErrorKind::kStringTooLong, "configuration field");
  raw += static_cast<char>(c);
}

// Called with a carriage return just taken.
void FieldScanner::TakeLineFeedAfterReturn() {
  // On a device, looking for the line feed could wait for input not yet sent. One that does arrive
  // is left for the next field, where unquoted text drops it.
  if (chars_.IsDevice()) return;
  if (chars_.Peek() == kLineFeed) chars_.Take();
}

// Takes at most one delimiter. Other characters stay as the start of the next field, so "1 2" read
// as numbers gives 1, then 2.
void FieldScanner::EndAfterQuoteOrBlank() {
  while (chars_.Peek() == kBlank) chars_.Take();
  int c = chars_.Peek();
  if (c == kComma) {
    chars_.Take();
  } else if (c == kReturn) {
    chars_.Take();
    TakeLineFeedAfterReturn();
  }
}

std::string FieldScanner::ReadQuotedRaw() {
  std::string raw;
  chars_.Take();
  // The opening quote is kept so that TextFieldValue recognises the field as quoted and leaves its
  // blanks alone. The closing one is not stored.
  Append(raw, kQuote);
  for (int c = chars_.Peek(); c != CharStream::kEnd; c = chars_.Peek()) {
    chars_.Take();
    if (c == kQuote) {
      EndAfterQuoteOrBlank();
      break;
    }
    if (c != kNul) Append(raw, c);
  }
  return raw;
}

std::string FieldScanner::ReadUnquotedRaw(FieldKind kind) {
  const bool number = kind == FieldKind::kNumber;
  std::string raw;
  bool after_line_feed = false;
  for (int c = chars_.Peek(); c != CharStream::kEnd; c = chars_.Peek()) {
    if (number && c == kBlank) {
      EndAfterQuoteOrBlank();
      break;
    }
    chars_.Take();
    if (c == kComma) break;
    if (c == kReturn) {
      // A return straight after a line feed does not end the field: "A", line feed, return, "B"
      // reads as the text "AB".
      if (!after_line_feed) {
        TakeLineFeedAfterReturn();
        break;
      }
      after_line_feed = false;
      continue;
    }
    if (c == kNul) continue;
    after_line_feed = c == kLineFeed;
    if (number || !after_line_feed) Append(raw, c);
  }
  return raw;
}

std::string FieldScanner::ReadText() {
  StartField();
  if (chars_.Peek() == kQuote) return TextFieldValue(ReadQuotedRaw());
  return TextFieldValue(ReadUnquotedRaw(FieldKind::kText));
}

float FieldScanner::ReadNumber() {
  StartField();
  return ParseNumberText(ReadUnquotedRaw(FieldKind::kNumber));
}

// Leading blanks and tabs go, but only blanks at the end. A quote can also follow a tab here, as
// StartField skips blanks only; whatever comes after the closing quote is dropped.
std::string TextFieldValue(const std::string& raw) {
  std::size_t start = raw.find_first_not_of(" \t");
  if (start == std::string::npos) return "";
  if (raw[start] == kQuote) {
    std::size_t close = raw.find('"', start + 1);
    if (close == std::string::npos) return raw.substr(start + 1);
    return raw.substr(start + 1, close - start - 1);
  }
  std::size_t end = raw.find_last_not_of(' ');
  return raw.substr(start, end + 1 - start);
}

}  // namespace taviko
