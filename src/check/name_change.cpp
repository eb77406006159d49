/*
 * Compares a name as written with its full DOS path, component by component, and words the
 * differences that raising letters does not explain.
 */
#include "check/name_change.h"

#include <string>
#include <vector>

#include "base/dos_names.h"
#include "base/upper_case.h"

namespace taviko {

std::optional<std::string> NameChange(const std::string& written, const std::string& full_path) {
  std::vector<std::string> before = DosPathComponents(written);
  std::vector<std::string> after = DosPathComponents(full_path);
  // The drive is dropped from the written name only; matching from the end makes the full path's
  // extra front harmless.
  if (!before.empty() && before.front().size() == 2 && before.front()[1] == ':')
    before.erase(before.begin());
  for (const std::string& component : before)
    if (component == "." || component == "..") return std::nullopt;
  if (before.size() > after.size()) return std::nullopt;
  std::string changes;
  // One written component against three in the full path gives offset 2, so the last ones meet.
  std::size_t offset = after.size() - before.size();
  for (std::size_t i = 0; i < before.size(); ++i) {
    std::string raised = RaiseLetters(before[i]);
    if (raised == after[offset + i]) continue;
    changes += (changes.empty() ? "" : ", ") + raised +
               (changes.empty() ? " is seen as " : " as ") + after[offset + i];
  }
  if (changes.empty()) return std::nullopt;
  return changes;
}

}  // namespace taviko
