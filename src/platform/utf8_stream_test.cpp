#include "platform/utf8_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/memory_byte_sink.h"

namespace taviko {
namespace {

TEST(Utf8StreamTest, OnlyTavikoCharsetUtf8AsksForIt) {
  struct Case {
    std::vector<std::string> environment;
    bool wanted;
  };
  const Case cases[] = {
      {{}, false},
      {{"PATH=/bin", "TAVIKO_CHARSET=UTF-8"}, true},
      {{"TAVIKO_CHARSET=utf-8"}, true},
      {{"TAVIKO_CHARSET=Utf8"}, true},
      {{"TAVIKO_CHARSET=UTF-16"}, false},
      {{"TAVIKO_CHARSET=CP437"}, false},
      {{"TAVIKO_CHARSET="}, false},
      {{"TAVIKO_CHARSET= UTF-8"}, false},
      {{"TAVIKO_CHARSET=UTF-8 "}, false},
      {{"taviko_charset=UTF-8"}, false},
      {{"XTAVIKO_CHARSET=UTF-8"}, false},
      {{"TAVIKO_CHARSETS=UTF-8"}, false},
      // The first setting counts, as for COMSPEC.
      {{"TAVIKO_CHARSET=CP437", "TAVIKO_CHARSET=UTF-8"}, false},
      {{"TAVIKO_CHARSET=UTF-8", "TAVIKO_CHARSET=CP437"}, true},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& entry : c.environment) shown += "[" + entry + "]";
    EXPECT_EQ(WantsUtf8Stream(c.environment), c.wanted) << shown;
  }
}

struct Sinks {
  Sinks() {
    auto memory = std::make_unique<MemoryByteSink>();
    seen = memory.get();
    sink = Cp437ToUtf8Sink(std::move(memory));
  }
  MemoryByteSink* seen;
  std::unique_ptr<ByteSink> sink;
};

TEST(Utf8StreamTest, BytesFrom80hUpBecomeTheirGlyphs) {
  struct Case {
    std::string cp437;
    std::string utf8;
  };
  const Case cases[] = {
      {"\xDA\xC4\xBF", "\u250C\u2500\u2510"},
      {"\xB3\xB1\xB1 TAVIKO", "\u2502\u2592\u2592 TAVIKO"},
      {"\x80\x8E\x9A\xE1", "\u00C7\u00C4\u00DC\u00DF"},
      {"\xE3\xF6\xFB\xFE", "\u03C0\u00F7\u221A\u25A0"},
      {"\xFF", "\u00A0"},
      // Text and control bytes below 80h stay as they are (no pictures for
      // 01h-1Fh and 7Fh: a log keeps its tabs); CR LF line ends become LF.
      {"A\r\n\t\x01\x1A\x1B[2J\x7F", "A\n\t\x01\x1A\x1B[2J\x7F"},
      {"a\rb\n\rc\r\r\n", "a\rb\n\rc\r\n"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      {"", ""},
  };
  for (const Case& c : cases) {
    Sinks sinks;
    sinks.sink->Write(c.cp437);
    EXPECT_EQ(sinks.seen->bytes(), c.utf8) << c.cp437;
  }
}

TEST(Utf8StreamTest, WritesInOrderAndFlushesTheTarget) {
  Sinks sinks;
  sinks.sink->Write("\xC4");
  sinks.sink->Write("x\r\n");
  sinks.sink->Write("\xC4\xC4");
  EXPECT_EQ(sinks.seen->flushes(), 0);
  sinks.sink->Flush();
  EXPECT_EQ(sinks.seen->bytes(), "\u2500x\n\u2500\u2500");
  EXPECT_EQ(sinks.seen->flushes(), 1);
}

// A line end split between two writes, a flush between them, is still one
// LF; a carriage return that ends the stream is written at its end.
TEST(Utf8StreamTest, ACarriageReturnAtTheEndOfAWaitsForTheNextByte) {
  struct Outside final : ByteSink {
    explicit Outside(std::string& bytes_in) : bytes(bytes_in) {}
    void Write(std::string_view more) override { bytes += more; }
    void Flush() override {}
    std::string& bytes;
  };
  std::string bytes;
  {
    std::unique_ptr<ByteSink> sink = Cp437ToUtf8Sink(std::make_unique<Outside>(bytes));
    sink->Write("one\r");
    sink->Flush();
    EXPECT_EQ(bytes, "one");
    sink->Write("\ntwo\r");
    EXPECT_EQ(bytes, "one\ntwo");
  }
  EXPECT_EQ(bytes, "one\ntwo\r");
}

}  // namespace
}  // namespace taviko
