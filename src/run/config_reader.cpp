/*
 * Picks a configuration name from a command tail, tests whether it is a file, and loads the fields
 * in order. The test reuses the picking function, so a blank tail tests the default name. Loading
 * does not pick: `config.config_name` must be set beforehand.
 */
#include "run/config_reader.h"

#include "base/run_error.h"
#include "base/upper_case.h"
#include "platform/file_names.h"

namespace taviko {

std::string ChooseConfigName(std::string_view command_tail) {
  // The explicit length 2 keeps the NUL in the search set; a plain literal would end before it.
  command_tail = command_tail.substr(0, command_tail.find_first_of(std::string_view("\r\0", 2)));
  std::size_t start = command_tail.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::string(kDefaultConfigName);
  return RaiseLetters(command_tail.substr(start));
}

bool NamesConfigFile(std::string_view command_tail, FileSystem& file_system) {
  std::string name = ChooseConfigName(command_tail);
  if (ClassifyConfigName(name) != ConfigSource::kFile) return false;
  try {
    NormalisedName normalised = NormaliseFileName(name, file_system);
    return !normalised.has_wildcard &&
           file_system.Look(normalised.path).kind == FileEntry::Kind::kFile;
  } catch (const RunError&) {
    return false;
  }
}

void ReadRunConfig(FieldReader& reader, RunConfig& config,
                   const std::function<void(int step)>& before_step) {
  int step = 0;
  auto next = [&] {
    // Calling an empty std::function would throw std::bad_function_call.
    if (before_step) before_step(step);
    ++step;
  };
  next();
  reader.Open(config.config_name);
  next();
  config.reserved_text = reader.ReadText();
  next();
  config.reserved_number = reader.ReadNumber();
  next();
  config.base_path = reader.ReadText();
  // The reader only moves forward, so each slot's extension must be read before its count.
  for (RotationSlot& slot : config.slots) {
    next();
    slot.extension = reader.ReadText();
    next();
    slot.available_count = reader.ReadNumber();
  }
  next();
  reader.Close();
}

}  // namespace taviko
