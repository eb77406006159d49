/*
 * Shows host directories as DOS drives with 8.3 names, reading the host afresh on each query and
 * changing nothing on it. Walk turns a path into a drive letter and components by text alone;
 * ResolveParent then follows all but the last component through the host's listings. Find and
 * Target look up the last one, and List, HostPath and Matching build on Find. Failures along the
 * way come back as nullopt.
 */
#include "testing/posix/reference_dos_view.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "base/dos_names.h"
#include "platform/kept_names.h"
#include "platform/safe_replace.h"

namespace taviko {
namespace {

// The non-empty parts of `text` between any of the `separators`.
std::vector<std::string> Parts(std::string_view text, std::string_view separators) {
  // Separators at either end or in a row yield no empty parts: "\GAMES\\OLD\" gives "GAMES" and
  // "OLD".
  std::vector<std::string> parts;
  std::string part;
  for (char c : text) {
    if (separators.find(c) == std::string_view::npos) {
      part += c;
    } else if (!part.empty()) {
      parts.push_back(part);
      part.clear();
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

std::string HostChild(const std::string& directory, std::string_view name) {
  // The root "/" already ends in a slash; a second one would give "//name".
  std::string child = directory.ends_with('/') ? directory : directory + '/';
  return child.append(name);
}

// The names of one host directory, sorted bytewise, with their 8.3 forms.
struct Listing {
  // Both vectors run in step: the same index names one entry in each.
  std::vector<std::string> host_names;
  std::vector<std::string> dos_names;  // "" for an entry that is not seen

  std::optional<std::size_t> Find(std::string_view dos_component) const {
    // Both sides go through DirectoryKey, so the comparison does not depend on how the component
    // was spelled. Unseen entries are passed over.
    std::string key = DirectoryKey(dos_component);
    for (std::size_t i = 0; i < dos_names.size(); ++i)
      if (!dos_names[i].empty() && DirectoryKey(dos_names[i]) == key) return i;
    return std::nullopt;
  }
};

std::optional<Listing> ReadListing(const std::string& host_directory) {
  // The deleter closes the directory on every way out.
  std::unique_ptr<DIR, int (*)(DIR*)> directory(opendir(host_directory.c_str()), closedir);
  if (!directory) return std::nullopt;
  Listing listing;
  while (const dirent* entry = readdir(directory.get())) {
    std::string_view name = entry->d_name;
    // Left out before the DOS names are assigned, so these files are neither seen nor passed to
    // AssignDosNames.
    if (name != "." && name != ".." && !IsReplacementTemporary(name) && !IsKeptHostName(name))
      listing.host_names.emplace_back(name);
  }
  // readdir promises no order. Sorting makes the order passed to AssignDosNames repeatable, and
  // DosFormBelow needs it for its binary search.
  std::sort(listing.host_names.begin(), listing.host_names.end());
  listing.dos_names = AssignDosNames(listing.host_names);
  return listing;
}

DosEntry MakeEntry(const std::string& host_directory, const std::string& host_name,
                   const std::string& dos_name) {
  DosEntry entry{dos_name, host_name, HostChild(host_directory, host_name)};
  struct stat status {};
  // stat follows links, so a link to a directory counts as a directory. For a dangling link lstat
  // describes the link itself; if that fails too, mode 0 makes the entry neither file nor
  // directory, hence system.
  if (stat(entry.host_path.c_str(), &status) != 0 && lstat(entry.host_path.c_str(), &status) != 0)
    status.st_mode = 0;
  entry.is_directory = S_ISDIR(status.st_mode);
  entry.hidden = host_name.front() == '.';
  entry.system = !S_ISREG(status.st_mode) && !entry.is_directory;
  // Read-only means that nobody has a write bit: 0444 is, while 0644 is not, as 0644 & 0222 leaves
  // 0200. Directories are never marked.
  entry.read_only = S_ISREG(status.st_mode) && (status.st_mode & 0222) == 0;
  struct stat own {};
  // Asked separately, because the status above describes what the link points to.
  entry.link = lstat(entry.host_path.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
  return entry;
}

std::optional<std::string> RealDirectory(const std::string& path) {
  // realpath allocates the result with malloc when given no buffer, so free must release it. Links
  // are resolved because FromSetting compares and shortens the path as text.
  std::unique_ptr<char, void (*)(void*)> real(realpath(path.c_str(), nullptr), std::free);
  struct stat status {};
  if (!real || stat(real.get(), &status) != 0 || !S_ISDIR(status.st_mode)) return std::nullopt;
  return std::string(real.get());
}

// The DOS form of a host directory below a drive root, component by
// component; nullopt when a component is not seen.
std::optional<std::string> DosFormBelow(const std::string& root, const std::string& host_path) {
  std::string dos_form;
  std::string host = root;
  // `root` must be a prefix of `host_path`. When both are equal no part is left and the result is
  // "", the drive's root.
  for (const std::string& part : Parts(std::string_view(host_path).substr(root.size()), "/")) {
    std::optional<Listing> listing = ReadListing(host);
    if (!listing) return std::nullopt;
    auto it = std::lower_bound(listing->host_names.begin(), listing->host_names.end(), part);
    if (it == listing->host_names.end() || *it != part) return std::nullopt;
    // The position in the sorted host names is also the index of the DOS name.
    const std::string& dos_name = listing->dos_names[it - listing->host_names.begin()];
    if (dos_name.empty()) return std::nullopt;
    if (!dos_form.empty()) dos_form += '\\';
    dos_form += dos_name;
    host = HostChild(host, part);
  }
  return dos_form;
}

}  // namespace

ReferenceDosView ReferenceDosView::FromSetting(std::optional<std::string_view> drive_setting,
                                               const std::string& working_directory) {
  ReferenceDosView view;
  view.drives_ = DrivesOfSetting(drive_setting);
  std::optional<std::string> working = RealDirectory(working_directory);
  if (!working) {
    // The drives stay usable; paths that start from the current directory will not resolve.
    view.current_directory_ = std::nullopt;
    return view;
  }
  // Up from the working directory towards /: the first drive root met is
  // the deepest that holds it, and of drives on one root the first named.
  std::string up = *working;
  for (;;) {
    for (const Drive& drive : view.drives_) {
      if (drive.host_root == up) {
        view.current_drive_ = drive.letter;
        // Still nullopt when a directory on the way has no DOS name, although the drive itself is
        // known.
        view.current_directory_ = DosFormBelow(up, *working);
        return view;
      }
    }
    if (up == "/") return view;
    // Cuts the last component: "/srv/dos" becomes "/srv", then "/". Keeping at least one character
    // stops the climb at "/" instead of at an empty string.
    up.erase(std::max<std::size_t>(up.rfind('/'), 1));
  }
}

const ReferenceDosView::Drive* ReferenceDosView::DriveOf(char letter) const {
  letter = FoldNameByte(letter);
  auto it = std::find_if(drives_.begin(), drives_.end(),
                         [&](const Drive& drive) { return drive.letter == letter; });
  return it == drives_.end() ? nullptr : &*it;
}

std::optional<std::string> ReferenceDosView::CurrentDirectory(char letter) const {
  // nullopt stands for an unknown drive here, but for the current drive it can also mean that its
  // directory has no DOS form; "" is the root.
  if (!DriveOf(letter)) return std::nullopt;
  if (FoldNameByte(letter) != current_drive_) return "";
  return current_directory_;
}

std::optional<ReferenceDosView::Walked> ReferenceDosView::Walk(std::string_view path) const {
  auto is_separator = [](char c) { return c == '\\' || c == '/'; };
  // Two leading separators start a network path, which belongs to no drive.
  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) return std::nullopt;
  bool has_drive = path.size() >= 2 && path[1] == ':';
  Walked walked{has_drive ? FoldNameByte(path[0]) : current_drive_, {}};
  std::string_view rest = has_drive ? path.substr(2) : path;
  // A relative path on the current drive goes on from its current
  // directory; on any other drive, from the root.
  std::string whole;
  if ((rest.empty() || !is_separator(rest[0])) && walked.letter == current_drive_) {
    if (!current_directory_) return std::nullopt;
    // With current directory "GAMES\OLD", "..\NEW" becomes "GAMES\OLD\..\NEW" and ends as GAMES,
    // NEW. At the root the added backslash merely makes an empty part, which Parts drops.
    whole = *current_directory_ + '\\';
  }
  whole.append(rest);
  for (const std::string& part : Parts(whole, "\\/")) {
    // Worked out on the text alone, so a component that ".." takes back need not exist. Climbing
    // above the root fails instead of staying there.
    if (part == "..") {
      if (walked.components.empty()) return std::nullopt;
      walked.components.pop_back();
    } else if (part != ".") {
      walked.components.push_back(part);
    }
  }
  return walked;
}

std::optional<ReferenceDosView::Resolved> ReferenceDosView::ResolveParent(
    std::string_view path) const {
  std::optional<Walked> walked = Walk(path);
  if (!walked) return std::nullopt;
  const Drive* drive = DriveOf(walked->letter);
  if (!drive) return std::nullopt;
  const std::vector<std::string>& components = walked->components;
  Resolved resolved{drive->host_root, ""};
  // Written as i + 1 < size because size() - 1 would wrap round for the root, which has no
  // components.
  for (std::size_t i = 0; i + 1 < components.size(); ++i) {
    std::optional<Listing> listing = ReadListing(resolved.host_directory);
    std::optional<std::size_t> index = listing ? listing->Find(components[i]) : std::nullopt;
    if (!index) return std::nullopt;
    // Whether this is a directory shows when it is next listed: for "A.TXT\B" the caller's
    // ReadListing fails.
    resolved.host_directory = HostChild(resolved.host_directory, listing->host_names[*index]);
  }
  // Parts are never empty, so an empty `last` stands for the drive's root and nothing else.
  if (!components.empty()) resolved.last = components.back();
  return resolved;
}

std::optional<DosEntry> ReferenceDosView::Find(std::string_view path) const {
  std::optional<Resolved> resolved = ResolveParent(path);
  if (!resolved) return std::nullopt;
  if (resolved->last.empty()) {
    // A root is in no listing, so its entry is made by hand and its names are not set.
    DosEntry root;
    root.host_path = resolved->host_directory;
    root.is_directory = true;
    return root;
  }
  std::optional<Listing> listing = ReadListing(resolved->host_directory);
  std::optional<std::size_t> index = listing ? listing->Find(resolved->last) : std::nullopt;
  if (!index) return std::nullopt;
  return MakeEntry(resolved->host_directory, listing->host_names[*index],
                   listing->dos_names[*index]);
}

std::optional<std::string> ReferenceDosView::HostPath(std::string_view path) const {
  std::optional<DosEntry> entry = Find(path);
  if (!entry) return std::nullopt;
  return entry->host_path;
}

std::optional<std::vector<DosEntry>> ReferenceDosView::List(std::string_view directory) const {
  std::optional<DosEntry> found = Find(directory);
  if (!found || !found->is_directory) return std::nullopt;
  std::optional<Listing> listing = ReadListing(found->host_path);
  if (!listing) return std::nullopt;
  std::vector<DosEntry> entries;
  entries.reserve(listing->host_names.size());
  for (std::size_t i = 0; i < listing->host_names.size(); ++i) {
    if (!listing->dos_names[i].empty())
      entries.push_back(MakeEntry(found->host_path, listing->host_names[i], listing->dos_names[i]));
  }
  // The listing is in host name order, which can differ from the order of the DOS names.
  std::sort(entries.begin(), entries.end(),
            [](const DosEntry& a, const DosEntry& b) { return a.dos_name < b.dos_name; });
  return entries;
}

std::optional<DosTarget> ReferenceDosView::Target(std::string_view path) const {
  std::optional<Resolved> resolved = ResolveParent(path);
  if (!resolved || resolved->last.empty()) return std::nullopt;
  std::optional<Listing> listing = ReadListing(resolved->host_directory);
  if (!listing) return std::nullopt;
  DosTarget target{resolved->host_directory, "", false};
  // An existing entry is reached by its own host name, whatever spelling the path used.
  // Directories count as existing too.
  if (std::optional<std::size_t> index = listing->Find(resolved->last)) {
    target.host_name = listing->host_names[*index];
    target.exists = true;
    return target;
  }
  std::string name = resolved->last;
  // A dot at the end means an empty extension, so "README." names README.
  if (name.back() == '.') name.pop_back();
  std::string host_name = Cp437ToHostName(name);
  // A new name is accepted if it has no wildcard and its host form reads back as the same DOS
  // name. Otherwise host_name stays empty with `exists` false, which differs from nullopt, where
  // the directory itself was not found.
  if (!HasWildcard(name) && PlainDosName(host_name) == FoldName(name)) target.host_name = host_name;
  return target;
}

std::optional<std::vector<DosEntry>> ReferenceDosView::Matching(std::string_view directory,
                                                                std::string_view pattern) const {
  std::optional<std::vector<DosEntry>> entries = List(directory);
  // nullopt for a missing directory passes through, while an empty list means that nothing in it
  // matched. Hidden and system entries are kept, and the order by DOS name stays.
  if (entries)
    std::erase_if(*entries,
                  [&](const DosEntry& e) { return !MatchesDosPattern(pattern, e.dos_name); });
  return entries;
}

}  // namespace taviko
