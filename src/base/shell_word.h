#pragma once

#include <string>
#include <string_view>

namespace taviko {

// `word` as one word of a POSIX shell command line, for the fixes that
// messages suggest (chmod go-w PATH, sed -i ... PATH): as it stands when it
// holds only letters, digits and / . _ - + , : @ % and does not start with
// '-'; otherwise in single quotes, each ' written as '\''. Never fails.
std::string ShellWord(std::string_view word);

}  // namespace taviko
