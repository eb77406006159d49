/*
 * Turns the text of a serial port's settings into a SerialSettings. ParseSerialSettings cuts the
 * text at its commas, gives the items from the fifth on to ApplyOption, and then reads the first
 * four by position, where an empty one leaves a default in force. The helpers that can fail also
 * take the whole text, so that BadSetting can raise an error that shows all of it and not just the
 * bad item.
 */
#include <string>
#include <vector>

#include "base/run_error.h"
#include "base/text.h"
#include "base/upper_case.h"
#include "platform/serial_port.h"

namespace taviko {
namespace {

constexpr int kMaxSpeed = 4000000;

std::string_view Trim(std::string_view item) {
  std::size_t start = item.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  std::size_t end = item.find_last_not_of(' ');
  return item.substr(start, end + 1 - start);
}

// There is one item more than there are commas, so empty text gives one empty item. The items are
// views into the caller's text and are valid only as long as it is.
std::vector<std::string_view> SplitItems(std::string_view text) {
  std::vector<std::string_view> items;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = text.find(',', start);
    items.push_back(
        Trim(text.substr(start, comma == std::string_view::npos ? comma : comma - start)));
    if (comma == std::string_view::npos) return items;
    start = comma + 1;
  }
}

[[noreturn]] void BadSetting(std::string_view text) {
  Raise(ErrorKind::kBadFileName, JoinParts({"serial settings ", text}));
}

// A whole number of at most 7 digits.
int WholeNumber(std::string_view item, std::string_view text) {
  // Seven digits give at most 9999999, so the sum below can't overflow an int. A sign fails the
  // digit test, and an empty item fails here, so callers test for one first where a default
  // applies.
  if (item.empty() || item.size() > 7) BadSetting(text);
  int value = 0;
  for (char c : item) {
    if (c < '0' || c > '9') BadSetting(text);
    value = value * 10 + (c - '0');
  }
  return value;
}

constexpr int kMaxOptionNumber = 65535;

// One option word after the four settings: a word, then for some of them a
// number (missing: 0).
void ApplyOption(std::string_view item, std::string_view text, SerialSettings& settings) {
  std::string word;
  std::size_t letters = 0;
  // The word ends at the first blank or digit: "RB 2048" gives RB and 2048, but "C S" gives C,
  // which is no option.
  while (letters < item.size() && item[letters] != ' ' &&
         (item[letters] < '0' || item[letters] > '9'))
    word += RaiseLetter(item[letters++]);
  std::string_view number_text = Trim(item.substr(letters));
  bool takes_number =
      word == "CS" || word == "DS" || word == "CD" || word == "OP" || word == "RB" || word == "TB";
  bool plain = word == "RS" || word == "LF" || word == "PE" || word == "ASC" || word == "BIN";
  if (!takes_number && !(plain && number_text.empty())) BadSetting(text);
  int number = number_text.empty() ? 0 : WholeNumber(number_text, text);
  if (number > kMaxOptionNumber) BadSetting(text);
  if (word == "PE") settings.check_parity = true;
  if (word == "RS") settings.rts_off = true;
  // A later option overrides an earlier one of the same word: "CS5,CS0" ends with false.
  if (word == "CS") settings.cts_handshake = number > 0;
  if (word == "DS") settings.dsr_handshake = number > 0;
  if (word == "CD") settings.watch_carrier = number > 0;
}

}  // namespace

SerialSettings ParseSerialSettings(std::string_view text) {
  SerialSettings settings;
  std::vector<std::string_view> items = SplitItems(text);
  for (std::size_t i = 4; i < items.size(); ++i) ApplyOption(items[i], text, settings);
  // Drops the options, which must have been applied by now, or pads a short list with empty items,
  // so that the indexes 0 to 3 exist.
  items.resize(4);
  if (!items[0].empty()) settings.speed = WholeNumber(items[0], text);
  if (settings.speed <= 0 || settings.speed > kMaxSpeed) BadSetting(text);
  if (!items[1].empty()) {
    if (items[1].size() != 1) BadSetting(text);
    char parity = RaiseLetter(items[1][0]);
    if (std::string_view("NEOSM").find(parity) == std::string_view::npos) BadSetting(text);
    settings.parity = parity;
  }
  if (!items[2].empty()) settings.data_bits = WholeNumber(items[2], text);
  if (settings.data_bits < 5 || settings.data_bits > 8) BadSetting(text);
  // The default depends on the speed, so it is set once that is known, and before a written value
  // can replace it: "110" gives 2, "110,N,8,1" gives 1.
  settings.stop_bits = settings.speed <= 110 ? 2 : 1;
  if (!items[3].empty()) settings.stop_bits = WholeNumber(items[3], text);
  if (settings.stop_bits != 1 && settings.stop_bits != 2) BadSetting(text);
  return settings;
}

}  // namespace taviko
