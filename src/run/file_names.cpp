#include "run/file_names.h"

namespace taviko {

// Placeholder until the file name rules land: the name is used as it stands.
NormalisedName NormaliseFileName(std::string_view name, FileSystem&) {
  return NormalisedName{std::string(name), false};
}

}  // namespace taviko
