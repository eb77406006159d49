#pragma once

#include <string>
#include <string_view>

namespace taviko {

// The messages of taviko-command, DOS style. Each is one line without its
// line end; the caller ends it with CR LF.
std::string FilesCopiedMessage(int count);  // "        1 file(s) copied"
std::string FileNotFoundMessage(std::string_view name);
std::string CopiedOntoItselfMessage();
std::string BadCommandMessage();
std::string InvalidSwitchMessage(std::string_view written);
std::string RequiredParameterMissingMessage();
std::string TooManyParametersMessage(std::string_view written);
std::string InvalidDriveMessage();
std::string PathNotFoundMessage(std::string_view name);
std::string AccessDeniedMessage(std::string_view name);
std::string InsufficientDiskSpaceMessage();
std::string ReadErrorMessage(std::string_view name);
std::string WriteErrorMessage(std::string_view name);
std::string TooManyOpenFilesMessage();
std::string NoTemporaryFileMessage(std::string_view name);

inline constexpr std::string_view kLineEnd = "\r\n";

}  // namespace taviko
