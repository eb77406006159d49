/*
 * Answers the DosView queries from fixed values: only an upper-case C counts as a drive, its
 * current directory is the empty root, and no path or listing is found.
 */
#include "platform/dos_view.h"

namespace taviko {

// Placeholder until the DOS view lands.
DosView DosView::FromEnvironment() { return DosView(); }
char DosView::CurrentDrive() const { return current_drive_; }
bool DosView::DriveExists(char letter) const { return letter == 'C'; }
std::optional<std::string> DosView::CurrentDirectory(char) const { return current_directory_; }
std::optional<std::string> DosView::HostPath(std::string_view) const { return std::nullopt; }
std::optional<std::vector<DosEntry>> DosView::List(std::string_view) const { return std::nullopt; }

}  // namespace taviko
