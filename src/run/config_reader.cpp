#include "run/config_reader.h"

#include "base/upper_case.h"

namespace taviko {

std::string ChooseConfigName(std::string_view command_tail) {
  command_tail = command_tail.substr(0, command_tail.find_first_of(std::string_view("\r\0", 2)));
  std::size_t start = command_tail.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::string(kDefaultConfigName);
  return RaiseLetters(command_tail.substr(start));
}

void ReadRunConfig(FieldReader& reader, RunConfig& config) {
  reader.Open(config.config_name);
  config.reserved_text = reader.ReadText();
  config.reserved_number = reader.ReadNumber();
  config.base_path = reader.ReadText();
  for (RotationSlot& slot : config.slots) {
    slot.extension = reader.ReadText();
    slot.available_count = reader.ReadNumber();
  }
  reader.Close();
}

}  // namespace taviko
