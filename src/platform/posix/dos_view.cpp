#include "platform/posix/dos_view.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "base/dos_names.h"
#include "platform/posix/alias_hand_over.h"
#include "platform/posix/dos_path_walk.h"
#include "platform/posix/host_directory.h"

namespace taviko {
namespace {

void FillAttributes(DosEntry& entry, unsigned char type) {
  entry.hidden = entry.host_name.front() == '.';
  if (type == DT_DIR) {
    entry.is_directory = true;
    return;
  }
  if (type == DT_FIFO || type == DT_SOCK || type == DT_CHR || type == DT_BLK) {
    entry.system = true;
    return;
  }
  struct stat status {};
  if (lstat(entry.host_path.c_str(), &status) != 0) {
    status.st_mode = 0;
    entry.gone = true;
  } else if (S_ISLNK(status.st_mode)) {
    entry.link = true;
    struct stat followed {};
    if (stat(entry.host_path.c_str(), &followed) == 0) status = followed;
  }
  entry.is_directory = S_ISDIR(status.st_mode);
  entry.system = !S_ISREG(status.st_mode) && !entry.is_directory;
  entry.read_only = S_ISREG(status.st_mode) && (status.st_mode & 0222) == 0;
  entry.device = status.st_dev;
  entry.inode = status.st_ino;
}

// An entry of a directory with its attributes, which come from the
// directory entry's type where that tells them, else from the host.
DosEntry MakeEntry(const std::string& host_directory, const HostDirectory::Entry& found) {
  DosEntry entry{found.dos_name, found.host_name, JoinHost(host_directory, found.host_name)};
  FillAttributes(entry, found.type);
  return entry;
}

std::vector<DosEntry> MakeEntries(const std::string& host_directory,
                                  const std::vector<HostDirectory::Entry>& found) {
  std::vector<DosEntry> entries;
  entries.reserve(found.size());
  for (const HostDirectory::Entry& one : found) entries.push_back(MakeEntry(host_directory, one));
  std::sort(entries.begin(), entries.end(),
            [](const DosEntry& a, const DosEntry& b) { return a.dos_name < b.dos_name; });
  return entries;
}

// The directory part of a host path given out by the view, and its name.
std::pair<std::string, std::string> SplitHostPath(const std::string& host_path) {
  std::size_t slash = host_path.rfind('/');
  if (slash == std::string::npos) return {"", host_path};
  return {slash == 0 ? "/" : host_path.substr(0, slash), host_path.substr(slash + 1)};
}

bool IsHostSeparator(char c) { return c == '/'; }

bool HoldsPath(const std::string& root, const std::string& path) {
  if (root == "/") return !path.empty() && path.front() == '/';
  return path == root || (path.starts_with(root) && path[root.size()] == '/');
}

// The real path of a directory; nullopt, with errno telling why (ENOTDIR
// for something else), when it cannot be had.
std::optional<std::string> RealDirectory(const std::string& path) {
  std::unique_ptr<char, void (*)(void*)> real(realpath(path.c_str(), nullptr), std::free);
  struct stat status {};
  if (!real || stat(real.get(), &status) != 0) return std::nullopt;
  if (!S_ISDIR(status.st_mode)) {
    errno = ENOTDIR;
    return std::nullopt;
  }
  return std::string(real.get());
}

}  // namespace

// The host directories the view has looked into, by host path.
class DosView::Cache {
 public:
  HostDirectory& Directory(const std::string& host_path) {
    std::unique_ptr<HostDirectory>& directory = directories_[host_path];
    if (!directory) directory = std::make_unique<HostDirectory>(host_path);
    // Only a few directories stay open at a time, whatever the depth of the
    // paths: a walk down a path needs each one only on its way.
    if (!directory->IsOpen() && OpenCount() >= kOpenDirectories) ReleaseAll();
    return *directory;
  }
  void ReleaseAll() {
    for (auto& [path, directory] : directories_)
      if (directory) directory->Release();
  }
  // The directories known at a host path or, through other paths, as the
  // same directory.
  std::vector<HostDirectory*> Known(const std::string& host_path) {
    std::vector<HostDirectory*> known;
    auto it = directories_.find(host_path);
    if (it == directories_.end()) return known;
    known.push_back(it->second.get());
    for (auto& [path, directory] : directories_)
      if (path != host_path && directory->SameAs(*it->second)) known.push_back(directory.get());
    return known;
  }
  void Forget(const std::string& host_path) {
    std::vector<HostDirectory*> known = Known(host_path);
    for (auto it = directories_.begin(); it != directories_.end();) {
      bool found = std::find(known.begin(), known.end(), it->second.get()) != known.end();
      if (found) {
        forgotten_reads_ += it->second->reads();
        it = directories_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Aliases handed over by the starting process, and those resolved here.
  std::vector<HandedAlias> handed_in;
  std::vector<HandedAlias> resolved;
  // Forgets what was handed over for a directory this process has changed.
  void Changed(const std::string& host_directory) {
    std::vector<std::string> paths = {host_directory};
    for (HostDirectory* known : Known(host_directory)) paths.push_back(known->path());
    std::erase_if(handed_in, [&](const HandedAlias& alias) {
      return std::find(paths.begin(), paths.end(), alias.directory) != paths.end();
    });
  }
  int Reads() const {
    int reads = forgotten_reads_;
    for (const auto& [path, directory] : directories_) reads += directory->reads();
    return reads;
  }

 private:
  std::size_t OpenCount() const {
    return static_cast<std::size_t>(
        std::count_if(directories_.begin(), directories_.end(),
                      [](const auto& known) { return known.second && known.second->IsOpen(); }));
  }

  static constexpr std::size_t kOpenDirectories = 2;
  std::unordered_map<std::string, std::unique_ptr<HostDirectory>> directories_;
  int forgotten_reads_ = 0;
};

DosView::DosView() : cache_(std::make_shared<Cache>()) {}

std::string DosTarget::HostPath() const { return JoinHost(host_directory, host_name); }

namespace {

constexpr std::size_t kHandedAliasLimit = 32;

// The file a host path names (a link itself), as device and inode.
bool SameFile(const std::string& host_path, const HandedAlias& alias) {
  struct stat status {};
  return lstat(host_path.c_str(), &status) == 0 && status.st_dev == alias.device &&
         status.st_ino == alias.inode;
}

// Whether a handed alias was made of the directory as it is now: the same
// directory, nothing created, removed or renamed in it since.
bool HandedOf(const HandedAlias& alias, const HostDirectory::Stamp& stamp) {
  return alias.directory_device == stamp.device && alias.directory_inode == stamp.inode &&
         alias.directory_changed == static_cast<unsigned long long>(stamp.changed);
}

}  // namespace

// An 8.3 form in a host directory: an alias handed over while the directory
// is as it was when the alias was made and the alias fits the name it was
// given, else the directory's answer; aliases found are kept for handing
// over. What is handed over is the caller's input: a hint that does not
// hold gives what reading the directory gives.
std::optional<HostDirectory::Entry> DosView::FindForm(const std::string& host_directory,
                                                      const std::string& form) const {
  bool alias = form.find('~') != std::string::npos;
  if (alias && !cache_->handed_in.empty()) {
    std::optional<HostDirectory::Stamp> stamp = cache_->Directory(host_directory).OpenedStamp();
    for (const HandedAlias& handed : cache_->handed_in) {
      if (stamp && handed.directory == host_directory && handed.form == form &&
          HandedOf(handed, *stamp) && MayBeAliasOf(form, handed.host_name) &&
          SameFile(JoinHost(host_directory, handed.host_name), handed))
        return HostDirectory::Entry{handed.host_name, form, 0};
    }
  }
  std::optional<HostDirectory::Entry> found = cache_->Directory(host_directory).FindForm(form);
  if (found && alias && cache_->resolved.size() < kHandedAliasLimit) {
    HandedAlias resolved{host_directory, form, found->host_name};
    if (std::find(cache_->resolved.begin(), cache_->resolved.end(), resolved) ==
        cache_->resolved.end())
      cache_->resolved.push_back(std::move(resolved));
  }
  return found;
}

std::string DosView::HandOver() const {
  std::vector<HandedAlias> current;
  for (const HandedAlias& alias : cache_->resolved) {
    // Only what holds for the directory as it is: a directory that has
    // changed since it was opened (by this process or another) is read
    // again by the next process.
    HostDirectory& directory = cache_->Directory(alias.directory);
    std::optional<HostDirectory::Stamp> stamp = directory.OpenedStamp();
    if (!stamp || !directory.UnchangedSinceOpened()) continue;
    std::optional<HostDirectory::Entry> found = directory.FindForm(alias.form);
    struct stat status {};
    if (!found || lstat(JoinHost(alias.directory, found->host_name).c_str(), &status) != 0)
      continue;
    current.push_back({alias.directory, alias.form, found->host_name, status.st_dev, status.st_ino,
                       stamp->device, stamp->inode,
                       static_cast<unsigned long long>(stamp->changed)});
  }
  return EncodeHandedAliases(current);
}

void DosView::TakeOver(std::string_view handed) const {
  cache_->handed_in = DecodeHandedAliases(handed);
}

std::vector<DosDrive> DrivesOfSetting(std::optional<std::string_view> drive_setting) {
  std::vector<std::pair<char, std::string>> mapping = {{'C', "/"}};
  if (drive_setting && !drive_setting->empty()) mapping = ParseDriveSetting(*drive_setting);
  std::vector<DosDrive> drives;
  for (const auto& [letter, host_directory] : mapping) {
    if (std::optional<std::string> root = RealDirectory(host_directory))
      drives.push_back({letter, *root});
  }
  return drives;
}

DosView DosView::FromEnvironment() {
  const char* setting = std::getenv("TAVIKO_DRIVES");
  std::unique_ptr<char, void (*)(void*)> working(getcwd(nullptr, 0), std::free);
  int working_error = working ? 0 : errno;
  // A directory whose file server has gone is no longer found by name
  // (ENOENT); asked itself, it tells why.
  struct stat status {};
  if (!working && stat(".", &status) != 0) working_error = errno;
  DosView view = FromSetting(setting ? std::optional<std::string_view>(setting) : std::nullopt,
                             working ? working.get() : "");
  if (working_error != 0) view.current_directory_error_ = working_error;
  return view;
}

DosView DosView::FromSetting(std::optional<std::string_view> drive_setting,
                             const std::string& working_directory) {
  DosView view;
  view.drives_ = DrivesOfSetting(drive_setting);
  std::optional<std::string> working = RealDirectory(working_directory);
  if (!working) {
    view.current_directory_error_ = errno;
    // A working directory that is gone or cannot be had: relative names
    // must not fall back on the drive's root.
    view.current_directory_ = std::nullopt;
    return view;
  }
  // The deepest root that holds the working directory.
  const Drive* holder = nullptr;
  std::size_t depth = 0;
  for (const Drive& drive : view.drives_) {
    bool deeper = !holder || drive.host_root.size() > depth;
    if (deeper && HoldsPath(drive.host_root, *working)) {
      holder = &drive;
      depth = drive.host_root.size();
    }
  }
  if (holder) {
    view.current_drive_ = holder->letter;
    view.current_directory_ =
        view.DosFormBelow(holder->host_root, *working, view.current_directory_error_);
  }
  return view;
}

// The DOS form of a host directory below a drive root, component by
// component; nullopt when a component is not seen (`error` then says why,
// when the host did).
std::optional<std::string> DosView::DosFormBelow(const std::string& root,
                                                 const std::string& host_path, int& error) const {
  std::string dos_form;
  std::string host = root;
  for (std::string_view part :
       SplitComponents(std::string_view(host_path).substr(root.size()), IsHostSeparator)) {
    std::string dos_name = cache_->Directory(host).FormOf(std::string(part));
    if (dos_name.empty()) {
      // A listing can be behind the directory itself (a network file
      // system's cached names): the name is asked about once before it
      // counts as missing, and why it is missing is kept.
      struct stat status {};
      std::optional<std::string> plain = PlainDosName(part);
      if (lstat(JoinHost(host, part).c_str(), &status) != 0) {
        error = errno;
        return std::nullopt;
      }
      if (!S_ISDIR(status.st_mode) || !plain) return std::nullopt;
      dos_name = *plain;
    }
    if (!dos_form.empty()) dos_form += '\\';
    dos_form += dos_name;
    host = JoinHost(host, part);
  }
  return dos_form;
}

const DosView::Drive* DosView::DriveOf(char letter) const {
  letter = FoldNameByte(letter);
  auto it = std::find_if(drives_.begin(), drives_.end(),
                         [&](const Drive& drive) { return drive.letter == letter; });
  return it == drives_.end() ? nullptr : &*it;
}

bool DosView::DriveExists(char letter) const { return DriveOf(letter) != nullptr; }

int DosView::ReadError(std::string_view path) const {
  std::optional<Resolved> resolved = ResolveParent(path);
  if (!resolved) return 0;
  HostDirectory& directory = cache_->Directory(resolved->host_directory);
  return directory.Readable() ? 0 : directory.open_error();
}

std::optional<std::string> DosView::CurrentDirectory(char letter) const {
  if (!DriveOf(letter)) return std::nullopt;
  if (FoldNameByte(letter) != current_drive_) return "";
  return current_directory_;
}

std::optional<DosView::Resolved> DosView::ResolveParent(std::string_view path) const {
  std::optional<DosPathWalk> walk = WalkDosPath(path, current_drive_, current_directory_);
  if (!walk) return std::nullopt;
  const Drive* drive = DriveOf(walk->letter);
  if (!drive) return std::nullopt;
  const std::vector<std::string_view>& components = walk->components;
  Resolved resolved{drive->host_root, ""};
  for (std::size_t i = 0; i + 1 < components.size(); ++i) {
    std::optional<std::string> form = FormOfName(components[i]);
    std::optional<HostDirectory::Entry> found =
        form ? FindForm(resolved.host_directory, *form) : std::nullopt;
    if (!found) return std::nullopt;
    resolved.host_directory = JoinHost(resolved.host_directory, found->host_name);
  }
  if (!components.empty()) resolved.last = std::string(components.back());
  return resolved;
}

std::optional<DosEntry> DosView::FindWithin(const Resolved& resolved, bool with_attributes) const {
  if (resolved.last.empty()) {
    DosEntry root;
    root.host_path = resolved.host_directory;
    root.is_directory = true;
    return root;
  }
  HostDirectory& directory = cache_->Directory(resolved.host_directory);
  std::optional<std::string> form = FormOfName(resolved.last);
  if (!directory.Readable() || !form) return std::nullopt;
  std::optional<HostDirectory::Entry> found = FindForm(resolved.host_directory, *form);
  if (!found) return std::nullopt;
  if (with_attributes) return MakeEntry(resolved.host_directory, *found);
  return DosEntry{found->dos_name, found->host_name,
                  JoinHost(resolved.host_directory, found->host_name)};
}

std::optional<DosEntry> DosView::Find(std::string_view path) const {
  std::optional<Resolved> resolved = ResolveParent(path);
  if (!resolved) return std::nullopt;
  return FindWithin(*resolved, true);
}

std::optional<std::string> DosView::HostPath(std::string_view path) const {
  std::optional<Resolved> resolved = ResolveParent(path);
  std::optional<DosEntry> entry = resolved ? FindWithin(*resolved, false) : std::nullopt;
  if (!entry) return std::nullopt;
  return entry->host_path;
}

std::optional<std::vector<DosEntry>> DosView::List(std::string_view directory) const {
  std::optional<DosEntry> found = Find(directory);
  if (!found || !found->is_directory) return std::nullopt;
  HostDirectory& host = cache_->Directory(found->host_path);
  if (!host.Readable()) return std::nullopt;
  return MakeEntries(found->host_path, host.All());
}

std::optional<std::vector<DosEntry>> DosView::Matching(std::string_view directory,
                                                       std::string_view pattern) const {
  std::optional<DosEntry> found = Find(directory);
  if (!found || !found->is_directory) return std::nullopt;
  HostDirectory& host = cache_->Directory(found->host_path);
  if (!host.Readable()) return std::nullopt;
  return MakeEntries(found->host_path, host.Matching(pattern));
}

std::optional<DosTarget> DosView::Target(std::string_view path) const {
  std::optional<Resolved> resolved = ResolveParent(path);
  if (!resolved || resolved->last.empty()) return std::nullopt;
  if (!cache_->Directory(resolved->host_directory).Readable()) return std::nullopt;
  DosTarget target{resolved->host_directory, "", false};
  if (std::optional<DosEntry> found = FindWithin(*resolved, false)) {
    target.host_name = found->host_name;
    target.exists = true;
    return target;
  }
  std::string name = resolved->last;
  if (name.back() == '.') name.pop_back();
  std::string host_name = Cp437ToHostName(name);
  if (!HasWildcard(name) && PlainDosName(host_name) == FoldName(name)) target.host_name = host_name;
  return target;
}

void DosView::NoteCreated(const std::string& host_path) const {
  auto [directory, name] = SplitHostPath(host_path);
  cache_->Changed(directory);
  std::vector<HostDirectory*> known = cache_->Known(directory);
  if (known.empty()) ForgetDirectoryNames(directory);
  for (HostDirectory* one : known) {
    one->LetGoOfNames();
    one->Added(name);
  }
}

void DosView::NoteRemoved(const std::string& host_path) const {
  auto [directory, name] = SplitHostPath(host_path);
  cache_->Changed(directory);
  std::vector<HostDirectory*> known = cache_->Known(directory);
  if (known.empty()) ForgetDirectoryNames(directory);
  for (HostDirectory* one : known) {
    one->LetGoOfNames();
    one->Removed(name);
  }
}

void DosView::Forget(const std::string& host_directory) const {
  cache_->Forget(host_directory);
  ForgetDirectoryNames(host_directory);
}

int DosView::DirectoryReads() const { return cache_->Reads(); }

void DosView::ReleaseHandles() const { cache_->ReleaseAll(); }

}  // namespace taviko
