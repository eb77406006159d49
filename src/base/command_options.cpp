#include "base/command_options.h"

#include <array>

#include "base/text.h"

namespace taviko {
namespace {

struct LongOption {
  std::string_view name;
  OptionRequest request;
};

// No two begin alike, so any non-empty beginning of a name is unambiguous.
constexpr std::array<LongOption, 2> kLongOptions = {{
    {"help", OptionRequest::kHelp},
    {"version", OptionRequest::kVersion},
}};

TailOption Unrecognized(std::string complaint) {
  TailOption option;
  option.request = OptionRequest::kUnrecognized;
  option.complaint = std::move(complaint);
  return option;
}

TailOption ReadLongOption(std::string_view word) {
  std::string_view body = word.substr(2);
  std::size_t equals = body.find('=');
  std::string_view name = body.substr(0, equals);
  for (const LongOption& known : kLongOptions) {
    if (name.empty() || !known.name.starts_with(name)) continue;
    if (equals != std::string_view::npos)
      return Unrecognized(JoinParts({"option '--", known.name, "' doesn't allow an argument"}));
    TailOption option;
    option.request = known.request;
    return option;
  }
  return Unrecognized(JoinParts({"unrecognized option '", word, "'"}));
}

}  // namespace

TailOption ReadTailOption(std::string_view command_tail, bool slash_help) {
  command_tail = command_tail.substr(0, command_tail.find('\r'));
  std::size_t start = command_tail.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  std::string_view rest = command_tail.substr(start);
  if (slash_help && rest.substr(0, rest.find_last_not_of(' ') + 1) == "/?") {
    TailOption option;
    option.request = OptionRequest::kHelp;
    return option;
  }
  std::string_view word = rest.substr(0, rest.find(' '));
  if (word.size() < 2 || word[0] != '-') return {};
  if (word == "--") {
    TailOption option;
    std::size_t after = command_tail.find_first_not_of(' ', start + 2);
    option.rest = after == std::string_view::npos ? command_tail.size() : after;
    return option;
  }
  if (word[1] == '-') return ReadLongOption(word);
  return Unrecognized(JoinParts({"invalid option -- '", word.substr(1, 1), "'"}));
}

std::string BadOptionText(std::string_view program, std::string_view complaint,
                          std::string_view line_end) {
  return JoinParts({program, ": ", complaint, line_end, "Try '", program,
                    " --help' for more information.", line_end});
}

}  // namespace taviko
