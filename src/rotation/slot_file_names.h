#pragma once

#include <string>
#include <string_view>

namespace taviko {

// The names a slot's files are known by, as a run builds them and the
// checker reports them.

// The live file: the base path, ".", the extension ("C:\ART\LOGO.ANS").
// Raises kStringTooLong when it would be longer than kMaxTextLength.
std::string LiveFileName(std::string_view base_path, std::string_view extension);

// A variant: the base path, the number text, ".", the extension
// ("C:\ART\LOGO3.ANS"). Raises kStringTooLong when it would be longer than
// kMaxTextLength.
std::string VariantFileName(std::string_view base_path, std::string_view number_text,
                            std::string_view extension);

// The directory of a full DOS path, to which the names that a search of it
// finds are joined: everything up to and including its last "\" or "/"
// ("C:\ART\" of "C:\ART\LOGO.ANS"); empty when it has none. Nothing fails.
std::string DirectoryOf(std::string_view path);

}  // namespace taviko
