/*
 * Builds each message as a new string without a line end. Messages about a particular name or
 * argument go through WithName, so they share one separator, and the name appears just as the
 * caller passed it. Only the count of files needs formatting of its own.
 */
#include "command/messages.h"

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
  // The count right-aligned in nine places, as DOS writes it.
  char digits[12];
  std::size_t length = 0;
  // Widened before the sign is turned, because the lowest int has no positive counterpart in int.
  long long rest = count < 0 ? -static_cast<long long>(count) : count;
  // Runs at least once so that 0 still gives a digit. The digits come out lowest first and are
  // written back to front below.
  do {
    digits[length++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  // Stored last, so it comes out first, and it counts towards the nine places.
  if (count < 0) digits[length++] = '-';
  // A count of 12 has length 2 and gets seven spaces. Without the test, a ten-digit count would
  // wrap the unsigned subtraction to a huge padding.
  std::string message(length < 9 ? 9 - length : 0, ' ');
  while (length > 0) message += digits[--length];
  message += " file(s) copied";
  return message;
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
