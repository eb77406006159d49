#include "command/messages.h"

#include <cstdio>

namespace taviko {
namespace {

std::string WithName(std::string_view text, std::string_view name) {
  std::string message(text);
  message += " - ";
  message += name;
  return message;
}

}  // namespace

std::string FilesCopiedMessage(int count) {
  char line[48];
  std::snprintf(line, sizeof line, "%9d file(s) copied", count);
  return line;
}

std::string FileNotFoundMessage(std::string_view name) { return WithName("File not found", name); }
std::string CopiedOntoItselfMessage() { return "File cannot be copied onto itself"; }
std::string BadCommandMessage() { return "Bad command or file name"; }
std::string InvalidSwitchMessage(std::string_view written) {
  return WithName("Invalid switch", written);
}
std::string RequiredParameterMissingMessage() { return "Required parameter missing"; }
std::string TooManyParametersMessage(std::string_view written) {
  return WithName("Too many parameters", written);
}
std::string InvalidDriveMessage() { return "Invalid drive specification"; }
std::string PathNotFoundMessage(std::string_view name) { return WithName("Path not found", name); }
std::string AccessDeniedMessage(std::string_view name) { return WithName("Access denied", name); }
std::string InsufficientDiskSpaceMessage() { return "Insufficient disk space"; }
std::string ReadErrorMessage(std::string_view name) { return WithName("Read error", name); }
std::string WriteErrorMessage(std::string_view name) { return WithName("Write error", name); }
std::string TooManyOpenFilesMessage() { return "Too many open files"; }
std::string NoTemporaryFileMessage(std::string_view name) {
  return WithName("No temporary file can be made beside", name);
}

}  // namespace taviko
