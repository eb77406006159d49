#pragma once

#include <string>
#include <string_view>

namespace taviko {

// The DOS name that a wildcard target ("*.BAK", "LOGO.*", "A?C.TXT") gives
// a source's DOS name, part by part (name, extension): a "?" takes the
// source's character at its place, a "*" the rest of the source's part,
// any other character stands as written. A template without a dot is taken
// as having ".*" after it.
std::string ApplyNameTemplate(std::string_view pattern, std::string_view dos_name);

// The host name (UTF-8, as the DOS view reads host names) for a new file
// whose DOS name is `dos_name` (an upper-case 8.3 name in code page 437). DOS users write names in
// upper case out of habit, so the case of an all-upper-case written name carries no meaning, while
// one with a lower-case letter was chosen:
//  - `written` (the last component as the user wrote it) holds a lower-case
//    letter: the letters take the case of `written`;
//  - otherwise they take the case of `source_host_name`, the host name of
//    the file copied, so that "COPY LOGO2.GIF LOGO.GIF" next to logo2.gif
//    makes logo.gif.
// The case is carried over place by place within the name part and within
// the extension (split at the last dot): the k-th letter of a part takes the
// case of the donor part's k-th character when that is a letter, else of
// the nearest letter before it, else of the donor's last letter. A donor
// without letters leaves the name in upper case.
std::string NewHostName(std::string_view dos_name, std::string_view written,
                        std::string_view source_host_name);

}  // namespace taviko
