/*
 * Checks FieldScanner against in-memory streams that stand in for files and devices. In the table
 * cases a row's input forms one chunk, and RunReads takes the fields in order from one scanner,
 * comparing each with an Expect or checking the kind of the RunError raised. The separate tests
 * build their own streams because they depend on how bytes are split between reads, how many reads
 * are made, whether the source is a device, or where the scanner stands. Reads on a scanner
 * continue from one another, so their order matters.
 */
#include "run/field_scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/run_error.h"

namespace taviko {
namespace {

using namespace std::string_literals;

// Hands out its chunks one Read at a time, as a device delivers lines.
class ChunkStream final : public ReadStream {
 public:
  ChunkStream(std::vector<std::string> chunks, bool device)
      : chunks_(std::move(chunks)), device_(device) {}
  // Delivers from one chunk at most in a call; a chunk longer than `size` is cut and its rest
  // stays for the next call. An empty chunk returns 0, just like the end of data, but next_ still
  // moves past it, so a further call would deliver the chunk behind it.
  std::size_t Read(char* buffer, std::size_t size) override {
    // Counted before the end check, so a read that meets the end counts too.
    ++reads_;
    if (next_ == chunks_.size()) return 0;
    std::string& chunk = chunks_[next_];
    std::size_t n = std::min(size, chunk.size());
    std::copy_n(chunk.data(), n, buffer);
    chunk.erase(0, n);
    if (chunk.empty()) ++next_;
    return n;
  }
  void Close() override {}
  bool IsDevice() const override { return device_; }
  int reads() const { return reads_; }

 private:
  std::vector<std::string> chunks_;
  std::size_t next_ = 0;
  bool device_;
  int reads_ = 0;
};

// One expected read. With `error` set, the read has to raise that kind, and text and number are
// not compared.
struct Expect {
  char kind;  // 'T' text, 'N' number
  std::string text;
  float number = 0.0f;
  std::optional<ErrorKind> error;
};

Expect T(std::string text) { return {'T', std::move(text), 0.0f, std::nullopt}; }
Expect N(float number) { return {'N', "", number, std::nullopt}; }
// A failure still names its reader, since blanks alone are tried both as a text and as a number.
Expect TFails(ErrorKind kind) { return {'T', "", 0.0f, kind}; }
Expect NFails(ErrorKind kind) { return {'N', "", 0.0f, kind}; }

// An expected error belongs last in `reads`, because RunReads stops at the first one raised.
struct FieldCase {
  std::string name;
  std::string input;
  std::vector<Expect> reads;
};

// GoogleTest would print the bytes of a case, its padding included.
void PrintTo(const FieldCase& c, std::ostream* out) { *out << c.name; }

// A read that succeeds where an error was expected is reported and the next one still runs, while
// any RunError ends the case.
void RunReads(FieldScanner& scanner, const std::vector<Expect>& reads, const std::string& name) {
  for (std::size_t i = 0; i < reads.size(); ++i) {
    const Expect& expect = reads[i];
    SCOPED_TRACE(name + ", read " + std::to_string(i + 1));
    try {
      if (expect.kind == 'T') {
        std::string text = scanner.ReadText();
        EXPECT_FALSE(expect.error) << "read the text [" << text << "]";
        if (!expect.error) {
          EXPECT_EQ(expect.text, text);
        }
      } else {
        float number = scanner.ReadNumber();
        EXPECT_FALSE(expect.error) << "read the number " << number;
        if (!expect.error) {
          EXPECT_EQ(expect.number, number);
        }
      }
    } catch (const RunError& error) {
      // This has to be an assertion: it leaves the function when no error was expected, and the
      // next line dereferences the optional.
      ASSERT_TRUE(expect.error) << "raised " << error.what();
      EXPECT_EQ(*expect.error, error.kind());
      return;
    }
  }
}

class FieldTextTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldTextTest, ReadsFields) {
  const FieldCase& c = GetParam();
  ChunkStream stream({c.input}, false);
  FieldScanner scanner(stream);
  RunReads(scanner, c.reads, c.name);
}

constexpr ErrorKind kPastEnd = ErrorKind::kInputPastEnd;

// A tab before a field is not skipped as a blank is, so \t"ab"cd is collected as unquoted up to
// the comma and its value then taken from between the marks: ab, with cd lost. Without a tab,
// "abc"def gives two fields. In 1\n\r2 the return is dropped because it follows a line feed, and
// the number parser passes over the line feed, giving 12. Literals are split after \x1a where a
// letter follows that the hex escape would swallow, and the NUL row needs the s suffix to keep
// what follows its first NUL.
INSTANTIATE_TEST_SUITE_P(
    Rules, FieldTextTest,
    ::testing::Values(
        FieldCase{"empty data fails", "", {TFails(kPastEnd)}},
        FieldCase{"blanks only fail a text", "     ", {TFails(kPastEnd)}},
        FieldCase{"blanks only fail a number", "   ", {NFails(kPastEnd)}},
        FieldCase{"empty lines are empty fields", "\r\n\r\n\r\n", {T(""), N(0), T("")}},
        FieldCase{
            "a line of blanks is one empty field", "a\r\n   \r\nb\r\n", {T("a"), T(""), T("b")}},
        FieldCase{"comma separates text and number", "ANS,3\r\n", {T("ANS"), N(3)}},
        FieldCase{"blank belongs to an unquoted text", "ANS 3\r\n5\r\n", {T("ANS 3"), N(5)}},
        FieldCase{"trailing comma gives an empty field",
                  "ANS,3,\r\nBAS,2\r\n",
                  {T("ANS"), N(3), T(""), N(0), T("2")}},
        FieldCase{"number ends at a blank", "3 files\r\nx", {N(3), T("files"), T("x")}},
        FieldCase{"blanks then comma after a number", "3   ,x", {N(3), T("x")}},
        FieldCase{"blanks then line end after a number", "3   \r\nx", {N(3), T("x")}},
        FieldCase{"number in quotation marks is 0", "\"3\",4", {N(0), N(4)}},
        FieldCase{"counts",
                  "2.5,-3,three,1E3,&H10,&HFFFF,3%",
                  {N(2.5f), N(-3), N(0), N(1000), N(16), N(-1), N(3)}},
        FieldCase{"2.5% fails", "2.5%", {NFails(ErrorKind::kIllegalFunctionCall)}},
        FieldCase{"40000% fails", "40000%\r\n", {NFails(ErrorKind::kOverflow)}},
        FieldCase{"1E39 fails", "1E39", {NFails(ErrorKind::kOverflow)}},
        FieldCase{"quoted text keeps commas and blanks",
                  "\"  C:\\A, B  \"\r\nx",
                  {T("  C:\\A, B  "), T("x")}},
        FieldCase{
            "unquoted text loses trailing blanks", "  C:\\A B   \r\nx", {T("C:\\A B"), T("x")}},
        FieldCase{"leading tabs dropped, trailing tabs kept", "\t\tA B\t\t\r\n", {T("A B\t\t")}},
        FieldCase{"characters after the closing mark start the next field",
                  "\"abc\"def,x\r\n",
                  {T("abc"), T("def"), T("x")}},
        FieldCase{
            "blanks after the closing mark are skipped", "\"abc\"   def\r\n", {T("abc"), T("def")}},
        FieldCase{"closing mark then blanks and line end", "\"a\"   \r\nb\r\n", {T("a"), T("b")}},
        FieldCase{"closing mark then comma", "\"a\" ,b", {T("a"), T("b")}},
        FieldCase{"closing mark at the end of data", "\"a\"", {T("a"), TFails(kPastEnd)}},
        FieldCase{"unclosed quotation mark runs to the end",
                  "\"abc\r\ndef,g\r\n",
                  {T("abc\r\ndef,g\r\n"), TFails(kPastEnd)}},
        FieldCase{"line feed alone is no line end", "a\nb\nc\n", {T("abc"), NFails(kPastEnd)}},
        FieldCase{"return after a dropped line feed is dropped", "a\n\rb\r\nc", {T("ab"), T("c")}},
        FieldCase{"lone carriage return is a line end", "a\rb\r3\r", {T("a"), T("b"), N(3)}},
        FieldCase{"return then other character leaves it", "a\r\"b\"", {T("a"), T("b")}},
        FieldCase{"return line feed line feed", "a\r\n\nb\r\n", {T("a"), T("b")}},
        FieldCase{"line feeds inside a number are ignored", "1\n2\r\n", {N(12)}},
        FieldCase{"return after line feed in a number", "1\n\r2,x", {N(12), T("x")}},
        FieldCase{"tab inside a number is ignored", "1\t2,x", {N(12), T("x")}},
        FieldCase{"number may hold a quotation mark", "3\"x,4", {N(3), N(4)}},
        FieldCase{"Ctrl-Z ends the data",
                  "a\r\n\x1a"
                  "b\r\n",
                  {T("a"), TFails(kPastEnd)}},
        FieldCase{"Ctrl-Z inside a field",
                  "ab\x1a"
                  "cd,e",
                  {T("ab"), TFails(kPastEnd)}},
        FieldCase{"Ctrl-Z inside quotes",
                  "\"ab\x1a"
                  "cd\"",
                  {T("ab"), TFails(kPastEnd)}},
        FieldCase{
            "NUL bytes are dropped", "a\0b\0,\0\"c\0d\"\0,1\0002"s, {T("ab"), T("cd"), N(12)}},
        FieldCase{"tab then quotation mark gives the quoted reading",
                  "\t\"ab\"cd,x\r\n",
                  {T("ab"), T("x")}},
        FieldCase{"tab then unclosed quotation mark", "\t\t\"ab,x", {T("ab"), T("x")}},
        FieldCase{"quotation mark later in an unquoted text", "ab\"c\",x", {T("ab\"c\""), T("x")}},
        FieldCase{"blanks before a quoted text", "   \"  a  \"\r\n", {T("  a  ")}},
        FieldCase{
            "field left at the end of data ends quietly", "abc", {T("abc"), TFails(kPastEnd)}},
        FieldCase{"number at the end of data", "42", {N(42), NFails(kPastEnd)}},
        FieldCase{"bad number", "&H100000000,x", {NFails(ErrorKind::kOverflow)}}));

std::string Repeat(std::size_t count) { return std::string(count, 'x'); }

// The limit counts collected characters, not the length of the value. A tab, 32765 letters and a
// blank make 32767 and fail, though the value would be shorter. An opening quotation mark counts
// and the closing one does not, so 32765 characters fit between marks. A line feed and a NUL are
// dropped uncounted: 16000 + 16766 is exactly 32766. The longest number is accepted but gives 0,
// because its final 7 lies beyond the part that ParseNumberText examines.
INSTANTIATE_TEST_SUITE_P(
    Lengths, FieldTextTest,
    ::testing::Values(
        FieldCase{"several thousand characters", Repeat(5000) + "\r\nb", {T(Repeat(5000)), T("b")}},
        FieldCase{"longest unquoted text", Repeat(32766) + ",b", {T(Repeat(32766)), T("b")}},
        FieldCase{"unquoted text one too long",
                  Repeat(32767) + ",b",
                  {TFails(ErrorKind::kStringTooLong)}},
        FieldCase{"dropped characters do not count",
                  Repeat(16000) + "\n\0"s + Repeat(16766) + ",b",
                  {T(Repeat(32766)), T("b")}},
        FieldCase{"leading tabs and trailing blanks count",
                  "\t" + Repeat(32765) + " ,b",
                  {TFails(ErrorKind::kStringTooLong)}},
        FieldCase{"longest quoted text", "\"" + Repeat(32765) + "\",b", {T(Repeat(32765)), T("b")}},
        FieldCase{"quoted text one too long",
                  "\"" + Repeat(32766) + "\",b",
                  {TFails(ErrorKind::kStringTooLong)}},
        FieldCase{"longest number", std::string(32765, '0') + "7,1", {N(0), N(1)}},
        FieldCase{"number one too long",
                  std::string(32767, '0') + ",1",
                  {NFails(ErrorKind::kStringTooLong)}}));

// Each line is one chunk, so the read count shows whether a field asked for more than its own
// line; on a keyboard that would mean waiting for another line. The line feed behind each return
// therefore arrives at the start of the next field.
TEST(FieldScannerDevice, LooksAtNothingBehindACarriageReturn) {
  ChunkStream stream({"ANS\r", "\n3\r", "\n\"x\"   \r", "\nBAS,4  \r"}, true);
  FieldScanner scanner(stream);
  EXPECT_EQ("ANS", scanner.ReadText());
  EXPECT_EQ(1, stream.reads());
  EXPECT_EQ(3.0f, scanner.ReadNumber());  // the line feed is ignored
  EXPECT_EQ(2, stream.reads());
  EXPECT_EQ("x", scanner.ReadText());  // the line feed is dropped
  EXPECT_EQ(3, stream.reads());
  EXPECT_EQ("BAS", scanner.ReadText());
  EXPECT_EQ(4.0f, scanner.ReadNumber());
  // The blanks behind the 4 and the return after them were in the same chunk, so finishing the
  // number took no fifth read.
  EXPECT_EQ(4, stream.reads());
}

TEST(FieldScannerDevice, FileTakesTheLineFeedAlong) {
  // The return and its line feed lie in different chunks, so the scanner has to read again before
  // it can take the pair together.
  ChunkStream stream({"ANS\r", "\n\"x\"  y"}, false);
  FieldScanner scanner(stream);
  EXPECT_EQ("ANS", scanner.ReadText());
  // From a device the line feed would start an unquoted text, losing the y.
  EXPECT_EQ("x", scanner.ReadText());
  EXPECT_EQ("y", scanner.ReadText());
}

TEST(FieldScannerEnd, OnceMetTheEndStaysMet) {
  // A terminal delivers more after an end-of-file keystroke; it is not read.
  ChunkStream stream({"a", "", "b,c"}, true);
  FieldScanner scanner(stream);
  EXPECT_EQ("a", scanner.ReadText());
  EXPECT_THROW(scanner.ReadText(), RunError);
  // Taken after the end was met, so an equal count later proves that the next call did not touch
  // the source, where b,c is still waiting.
  int reads = stream.reads();
  EXPECT_THROW(scanner.ReadNumber(), RunError);
  // cppcheck-suppress knownConditionTrueFalse
  EXPECT_EQ(reads, stream.reads());
}

TEST(FieldScannerEnd, FieldsSpanReadChunks) {
  // The cuts fall inside the quoted text, between the closing mark and its comma, inside the
  // number 1234 and between a return and its line feed.
  ChunkStream stream({"\"ab", "c\"", " ", " ,12", "34\r", "\nx"}, false);
  FieldScanner scanner(stream);
  EXPECT_EQ("abc", scanner.ReadText());
  EXPECT_EQ(1234.0f, scanner.ReadNumber());
  EXPECT_EQ("x", scanner.ReadText());
}

class FailingStream final : public ReadStream {
 public:
  std::size_t Read(char*, std::size_t) override { Raise(ErrorKind::kDeviceIoError, "read"); }
  void Close() override {}
};

// Sends `unit` over and over: without end as far as a reader that obeys the
// bound can tell (it stops at four times the bound, so that a reader that
// does not obey fails instead of hanging).
class EndlessStream final : public ReadStream {
 public:
  EndlessStream(std::string unit, bool device) : unit_(std::move(unit)), device_(device) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    if (sent_ >= 4 * kMaxDeviceBytes) return 0;
    // The index runs on from sent_, so a unit of two bytes keeps its alternation across reads of
    // odd size. `unit_` must not be empty, or the remainder would divide by zero.
    for (std::size_t i = 0; i < size; ++i) buffer[i] = unit_[(sent_ + i) % unit_.size()];
    sent_ += size;
    return size;
  }
  void Close() override {}
  bool IsDevice() const override { return device_; }
  std::size_t sent() const { return sent_; }

 private:
  std::string unit_;
  bool device_;
  std::size_t sent_ = 0;
};

// Bytes that count toward no field (NULs, blanks before a field, line feed
// and carriage return pairs inside a text) still end a device's data.
TEST(FieldScannerDevice, EndlessFillFromADeviceEnds) {
  struct Case {
    std::string before;  // taken from the device first
    std::string unit;
    bool text;
  };
  // The fill meets the scanner before a field, inside an unquoted text, inside quotation marks and
  // inside a number. In the \n\r row the line feed is dropped and so is the return right after it,
  // so the text never ends.
  const Case cases[] = {
      {"", "\0"s, true},     {"", " ", true},     {"", " ", false},     {"ANS", "\0"s, true},
      {"ANS", "\n\r", true}, {"\"", "\0"s, true}, {"12", "\0"s, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.before + c.unit));
    EndlessStream fill(c.unit, true);
    ChunkStream start({c.before}, true);
    // The start, then the endless fill, as one device.
    class Joined final : public ReadStream {
     public:
      Joined(ChunkStream& first, EndlessStream& second) : first_(first), second_(second) {}
      std::size_t Read(char* buffer, std::size_t size) override {
        std::size_t n = first_.Read(buffer, size);
        // A result of 0 from the first stream means it is used up, or was empty from the start,
        // and the fill takes over.
        return n > 0 ? n : second_.Read(buffer, size);
      }
      void Close() override {}
      bool IsDevice() const override { return true; }

     private:
      ChunkStream& first_;
      EndlessStream& second_;
    } device(start, fill);
    FieldScanner scanner(device);
    try {
      if (c.text) {
        scanner.ReadText();
      } else {
        scanner.ReadNumber();
      }
      ADD_FAILURE() << "no error";
    } catch (const RunError& error) {
      EXPECT_EQ(ErrorKind::kStringTooLong, error.kind());
    }
    // The bound is 1048576 bytes, and the extra 4096 leaves room for the block that crosses it. A
    // scanner without the bound would go on to 4194304 bytes, where the fill stops.
    EXPECT_LE(fill.sent(), kMaxDeviceBytes + 4096);
    EXPECT_GT(fill.sent(), 13 * (kMaxFieldLength + 2)) << "room for thirteen whole fields";
  }
}

TEST(FieldScannerDevice, FileOfFillIsReadToItsEnd) {
  // Twice the device bound, so the fields behind it are reached only if the bound is not applied
  // to files.
  std::string fill(2 * kMaxDeviceBytes, '\0');
  ChunkStream stream({fill + "ANS,3"}, false);
  FieldScanner scanner(stream);
  EXPECT_EQ("ANS", scanner.ReadText());
  EXPECT_EQ(3.0f, scanner.ReadNumber());
}

TEST(FieldScannerEnd, RefusedReadRaises) {
  FailingStream stream;
  FieldScanner scanner(stream);
  try {
    scanner.ReadText();
    ADD_FAILURE() << "no error";
  } catch (const RunError& error) {
    EXPECT_EQ(ErrorKind::kDeviceIoError, error.kind());
  }
}

}  // namespace
}  // namespace taviko

namespace taviko {
namespace {

TEST(FieldScannerTrace, TellsWhereEachFieldStartsAndWhichBytesItTook) {
  ChunkStream stream({"  one,\"two\n2\" , 3 x\r\nfour\nmore\r\n5\x1a tail"}, false);
  FieldScanner scanner(stream);
  std::string taken;
  scanner.CaptureInto(&taken);
  struct Step {
    // Line and column are those before the read, so they point at a field's leading blanks, not at
    // its first kept character.
    bool number;
    std::uint64_t line, column;
    std::string bytes;
  };
  const Step steps[] = {
      {false, 1, 1, "  one,"}, {false, 1, 7, "\"two\n2\" ,"},   {true, 2, 5, " 3 "},
      {false, 2, 8, "x\r\n"},  {false, 3, 1, "four\nmore\r\n"}, {true, 5, 1, "5"},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(scanner.Position().line, step.line) << step.bytes;
    EXPECT_EQ(scanner.Position().column, step.column) << step.bytes;
    // Captured bytes are appended, so the string is emptied to hold this field alone.
    taken.clear();
    if (step.number) {
      scanner.ReadNumber();
    } else {
      scanner.ReadText();
    }
    EXPECT_EQ(taken, step.bytes);
  }
  // The fields took 6 + 9 + 3 + 3 + 11 + 1 characters.
  EXPECT_EQ(scanner.Position().offset, 33u) << "nothing from the Ctrl-Z on is taken";
}

}  // namespace
}  // namespace taviko
