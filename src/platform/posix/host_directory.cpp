#include "platform/posix/host_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "base/dos_names.h"
#include "platform/kept_names.h"
#include "platform/safe_replace.h"

namespace taviko {
namespace {

// A pass for a wildcard keeps the whole listing only for directories up to
// this many entries; a larger one keeps only what matches.
constexpr std::size_t kKeptListingLimit = 4096;
// A directory of up to this many entries (as its size tells) may be read
// and kept whole once the probes asked in it add up to a read.
constexpr std::size_t kWeighedTogetherLimit = 4 * kKeptListingLimit;
// Below the size from which the C library maps memory for each allocation.
constexpr std::size_t kReadBufferBytes = 64 * 1024;

bool IsOwnEntry(std::string_view name) { return name == "." || name == ".."; }

// The directory's own entries, the temporary files of safe replacements and
// the files a deletion keeps aside are no part of the view: they take no
// alias from a real file and are never found.
bool IsLeftOut(std::string_view name) {
  return IsOwnEntry(name) || IsReplacementTemporary(name) || IsKeptHostName(name);
}

// Whether a host name may have a plain form that a pattern matches, judged
// by the first character alone: a quick way past most names of a large
// directory. A host name that begins outside ASCII has a form that begins
// outside it too.
bool MayMatchAtFirst(std::string_view pattern, std::string_view host_name) {
  char first = pattern.empty() ? '?' : pattern.front();
  if (first == '*' || first == '?' || static_cast<unsigned char>(first) >= 0x80) return true;
  if (first == '.') return false;  // an empty name part: no plain form has one
  auto host_first = static_cast<unsigned char>(host_name.front());
  return host_first < 0x80 && FoldNameByte(host_name.front()) == FoldNameByte(first);
}

// Whether a host name may be a letter-case spelling of a form's capitals
// in host bytes: as long, and its ASCII bytes the same but for case (other
// bytes are for PlainDosName to judge). Most names of a directory end here.
bool MaySpell(std::string_view host_name, std::string_view capitals) {
  if (host_name.size() != capitals.size()) return false;
  for (std::size_t i = 0; i < capitals.size(); ++i) {
    auto byte = static_cast<unsigned char>(host_name[i]);
    if (byte < 0x80 && static_cast<unsigned char>(capitals[i]) < 0x80 &&
        FoldNameByte(host_name[i]) != capitals[i])
      return false;
  }
  return true;
}

long long ChangeTime(const struct stat& status) {
  return static_cast<long long>(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec;
}

int directory_name_reads = 0;

// What a directory held when this process read it, with the stamp it had
// before the read: a later read of the same directory, while the stamp
// still holds, is answered from here. Only small directories are kept, and
// only a few of them.
struct RememberedNames {
  dev_t device = 0;
  ino_t inode = 0;
  struct timespec changed {};
  struct timespec modified {};
  off_t size = 0;
  std::vector<std::pair<std::string, unsigned char>> names;
};
constexpr std::size_t kRememberedEntries = 4096;
constexpr std::size_t kRememberedDirectories = 8;

std::vector<RememberedNames>& Remembered() {
  static std::vector<RememberedNames> remembered;
  return remembered;
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool StampHolds(const RememberedNames& names, const struct stat& status) {
  return names.device == status.st_dev && names.inode == status.st_ino &&
         SameTime(names.changed, status.st_ctim) && SameTime(names.modified, status.st_mtim) &&
         names.size == status.st_size;
}

void ForgetNamesOf(dev_t device, ino_t inode) {
  std::erase_if(Remembered(), [&](const RememberedNames& names) {
    return names.device == device && names.inode == inode;
  });
}

// Reads the names from the host, many to a call: a directory of 100,000
// names costs about sixty calls. A failing call ends the names.
void ReadFromHost(int fd, const std::function<void(std::string_view, unsigned char)>& visit) {
  ++directory_name_reads;
  std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(kReadBufferBytes);
  for (;;) {
    ssize_t got = getdents64(fd, buffer.get(), kReadBufferBytes);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(buffer.get() + at);
      visit(entry->d_name, entry->d_type);
      at += entry->d_reclen;
    }
  }
}

}  // namespace

bool ReadDirectoryNames(int directory_fd,
                        const std::function<void(std::string_view, unsigned char)>& visit) {
  UniqueFd fd(openat(directory_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return false;
  // The stamp is taken before the names are read, so that a change made
  // while they are read sends the next read to the host again.
  struct stat status {};
  if (fstat(fd.get(), &status) != 0) {
    ReadFromHost(fd.get(), visit);
    return true;
  }
  std::vector<RememberedNames>& remembered = Remembered();
  for (const RememberedNames& names : remembered) {
    if (!StampHolds(names, status)) continue;
    for (const auto& [name, type] : names.names) visit(name, type);
    return true;
  }
  ForgetNamesOf(status.st_dev, status.st_ino);
  RememberedNames kept{status.st_dev,  status.st_ino,  status.st_ctim,
                       status.st_mtim, status.st_size, {}};
  // A host that stamps whole seconds only (a stamp without nanoseconds, as
  // some network file systems give) could change a directory within the
  // second of its stamp unseen: what it holds is not kept.
  bool keep = EstimatedEntries(status.st_size) <= kRememberedEntries &&
              (status.st_ctim.tv_nsec != 0 || status.st_mtim.tv_nsec != 0);
  ReadFromHost(fd.get(), [&](std::string_view name, unsigned char type) {
    if (keep && kept.names.size() <= kRememberedEntries) kept.names.emplace_back(name, type);
    visit(name, type);
  });
  if (keep && kept.names.size() <= kRememberedEntries) {
    if (remembered.size() >= kRememberedDirectories) remembered.erase(remembered.begin());
    remembered.push_back(std::move(kept));
  }
  return true;
}

void ForgetDirectoryNames(const std::string& host_path) {
  // Asked once for each change this process makes: nothing to ask of the
  // host while nothing is kept.
  if (Remembered().empty()) return;
  struct stat status {};
  if (stat(host_path.c_str(), &status) == 0) ForgetNamesOf(status.st_dev, status.st_ino);
}

int DirectoryNameReads() { return directory_name_reads; }

std::size_t EstimatedEntries(long long size_on_host) {
  return size_on_host <= 0 ? 0 : static_cast<std::size_t>(size_on_host) / 24;
}

FailedLookups FailedLookupsOf(long long file_system_type) {
  constexpr long long kExt4 = 0xEF53;  // EXT4_SUPER_MAGIC, also ext2 and ext3
  return file_system_type == kExt4 ? FailedLookups::kRemembered : FailedLookups::kCostly;
}

bool ProbingIsCheaper(std::size_t probes, std::size_t estimated_entries, FailedLookups lookups) {
  return probes <= 4 + estimated_entries / (lookups == FailedLookups::kRemembered ? 2 : 4);
}

HostDirectory::HostDirectory(std::string host_path) : path_(std::move(host_path)) {}

HostDirectory::~HostDirectory() = default;

bool HostDirectory::Readable() {
  if (!readable_) {
    fd_.Reset(open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat status {};
    readable_ = fd_.valid() && fstat(fd_.get(), &status) == 0;
    if (!*readable_) open_error_ = errno;
    if (*readable_) {
      device_ = status.st_dev;
      inode_ = status.st_ino;
      estimated_entries_ = EstimatedEntries(status.st_size);
      changed_ = ChangeTime(status);
      struct statfs file_system {};
      if (fstatfs(fd_.get(), &file_system) == 0)
        failed_lookups_ = FailedLookupsOf(static_cast<long long>(file_system.f_type));
    }
  }
  return *readable_;
}

std::optional<HostDirectory::Stamp> HostDirectory::OpenedStamp() {
  if (!Readable()) return std::nullopt;
  return Stamp{device_, inode_, changed_};
}

bool HostDirectory::UnchangedSinceOpened() {
  struct stat status {};
  return Readable() && Handle() >= 0 && fstat(Handle(), &status) == 0 && status.st_dev == device_ &&
         status.st_ino == inode_ && ChangeTime(status) == changed_;
}

int HostDirectory::Handle() {
  if (!fd_.valid() && readable_.value_or(false))
    fd_.Reset(open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return fd_.get();
}

void HostDirectory::Release() { fd_.Reset(); }

void HostDirectory::LetGoOfNames() {
  if (readable_.value_or(false)) ForgetNamesOf(device_, inode_);
}

bool HostDirectory::SameAs(const HostDirectory& other) const {
  return readable_.value_or(false) && other.readable_.value_or(false) && device_ == other.device_ &&
         inode_ == other.inode_;
}

template <typename Visit>
bool HostDirectory::ReadNames(Visit&& visit) {
  if (!Readable()) return false;
  bool read = ReadDirectoryNames(Handle(), [&](std::string_view name, unsigned char type) {
    if (!IsLeftOut(name)) visit(name, type);
  });
  if (read) ++reads_;
  return read;
}

HostDirectory::Listing HostDirectory::SortedListing(
    std::vector<std::pair<std::string, unsigned char>> read) {
  std::sort(read.begin(), read.end());
  Listing listing;
  listing.names.reserve(read.size());
  listing.types.reserve(read.size());
  for (auto& [name, type] : read) {
    listing.names.push_back(std::move(name));
    listing.types.push_back(type);
  }
  listing.removed.assign(listing.names.size(), false);
  return listing;
}

// The names as read, sorted only when something needs their order: a
// question about a plain form or two needs none.
HostDirectory::Listing& HostDirectory::ReadListing() {
  if (!listing_) {
    listing_.emplace(Listing{});
    ReadNames([&](std::string_view name, unsigned char type) {
      listing_->unsorted.emplace_back(name, type);
    });
    listing_->sorted = false;
  }
  return *listing_;
}

HostDirectory::Listing& HostDirectory::SortedListingNow() {
  ReadListing();
  if (!listing_->sorted) listing_ = SortedListing(std::move(listing_->unsorted));
  return *listing_;
}

HostDirectory::Listing& HostDirectory::FullListing() {
  SortedListingNow();
  Settle();
  return *listing_;
}

// Drops the entries removed meanwhile and gives the rest their 8.3 names.
void HostDirectory::Settle() {
  Listing& listing = *listing_;
  if (listing.settled) return;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < listing.names.size(); ++i) {
    if (listing.removed[i]) continue;
    if (kept != i) {
      listing.names[kept] = std::move(listing.names[i]);
      listing.types[kept] = listing.types[i];
    }
    ++kept;
  }
  listing.names.resize(kept);
  listing.types.resize(kept);
  listing.removed.assign(kept, false);
  listing.forms = AssignDosNames(listing.names);
  listing.settled = true;
}

// The probes of all the names asked about in a directory, not only those of
// one name, are weighed against one read of it: once they would cost more,
// the directory is read and the names that follow are answered from what
// was read. A directory too large to be kept whole in memory is weighed
// name by name.
bool HostDirectory::MayProbe(std::size_t probes) {
  if (estimated_entries_ > kWeighedTogetherLimit)
    return ProbingIsCheaper(probes, estimated_entries_, failed_lookups_);
  return ProbingIsCheaper(probes_asked_ + probes, estimated_entries_, failed_lookups_);
}

HostDirectory::Probe HostDirectory::ProbeName(const std::string& host_name) {
  if (!Readable()) return Probe::kUnknown;
  ++probes_asked_;
  struct stat status {};
  if (fstatat(Handle(), host_name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0)
    return Probe::kPresent;
  return errno == ENOENT ? Probe::kAbsent : Probe::kUnknown;
}

std::optional<HostDirectory::Entry> HostDirectory::FromListing(const std::string& form) {
  if (form.find('~') == std::string::npos) return OwnerInListing(form);
  Listing& listing = FullListing();
  for (std::size_t i = 0; i < listing.forms.size(); ++i)
    if (listing.forms[i] == form) return Entry{listing.names[i], form, listing.types[i]};
  return std::nullopt;
}

// A form without a ~ is no alias: it belongs to the first host name, in
// bytewise order, whose plain form it is (AssignDosNames gives it that one),
// found without giving every entry its form. Only names as long as the
// form's spellings in host bytes can be one.
std::optional<HostDirectory::Entry> HostDirectory::OwnerInListing(const std::string& form) {
  Listing& listing = ReadListing();
  std::string spelling = Cp437ToHostName(form);
  if (!listing.sorted) {
    // The first in bytewise order of the names that spell it.
    const std::pair<std::string, unsigned char>* owner = nullptr;
    for (const auto& one : listing.unsorted) {
      if ((!owner || one.first < owner->first) && MaySpell(one.first, spelling) &&
          PlainDosName(one.first) == form)
        owner = &one;
    }
    if (!owner) return std::nullopt;
    return Entry{owner->first, form, owner->second};
  }
  for (std::size_t i = 0; i < listing.names.size(); ++i) {
    const std::string& name = listing.names[i];
    if (listing.removed[i] || !MaySpell(name, spelling)) continue;
    if (PlainDosName(name) == form) return Entry{name, form, listing.types[i]};
  }
  return std::nullopt;
}

// A form with a ~ among the names of its alias group only: one pass that
// keeps the group's names, which are then sorted and given their forms. A
// small directory is kept whole instead, and one too large for the groups
// to be apart is listed whole.
std::optional<HostDirectory::Entry> HostDirectory::FromAliasGroup(const std::string& form) {
  std::string group = AliasGroupOfForm(form);
  auto known = groups_.find(group);
  if (known == groups_.end()) {
    std::vector<std::pair<std::string, unsigned char>> read;
    std::vector<std::pair<std::string, unsigned char>> all;
    std::size_t entries = 0;
    // A directory whose size on the host tells that it is large is not
    // copied whole on the way.
    bool keep_all = estimated_entries_ <= 4 * kKeptListingLimit;
    bool ok = ReadNames([&](std::string_view name, unsigned char type) {
      ++entries;
      if (keep_all && entries <= kKeptListingLimit) all.emplace_back(name, type);
      if (keep_all && entries == kKeptListingLimit + 1)
        std::vector<std::pair<std::string, unsigned char>>().swap(all);
      if (InAliasGroup(name, group)) read.emplace_back(name, type);
    });
    if (!ok) return std::nullopt;
    if (keep_all && entries <= kKeptListingLimit) {
      // A small directory is kept whole, as a first look at it would keep it.
      listing_ = SortedListing(std::move(all));
      return FromListing(form);
    }
    if (entries >= kAliasGroupsApart) return FromListing(form);
    std::sort(read.begin(), read.end());
    AliasGroupNames names;
    for (auto& [name, type] : read) {
      names.names.push_back(std::move(name));
      names.types.push_back(type);
    }
    known = groups_.emplace(std::move(group), std::move(names)).first;
  }
  AliasGroupNames& names = known->second;
  if (!names.settled) {
    names.forms = AssignDosNames(names.names);
    names.settled = true;
  }
  for (std::size_t i = 0; i < names.forms.size(); ++i)
    if (names.forms[i] == form) return Entry{names.names[i], form, names.types[i]};
  return std::nullopt;
}

// Keeps a group read before up to date with a change of this process.
void HostDirectory::NoteInGroup(const std::string& host_name, bool present) {
  if (groups_.empty()) return;
  auto known = groups_.find(AliasGroupOfName(host_name));
  if (known == groups_.end()) return;
  AliasGroupNames& names = known->second;
  auto it = std::lower_bound(names.names.begin(), names.names.end(), host_name);
  std::size_t at = static_cast<std::size_t>(it - names.names.begin());
  bool there = it != names.names.end() && *it == host_name;
  if (present && !there) {
    names.names.insert(it, host_name);
    names.types.insert(names.types.begin() + static_cast<std::ptrdiff_t>(at), 0);
  } else if (!present && there) {
    names.names.erase(it);
    names.types.erase(names.types.begin() + static_cast<std::ptrdiff_t>(at));
  } else {
    return;
  }
  names.settled = false;
}

std::optional<HostDirectory::Entry> HostDirectory::FindForm(const std::string& form) {
  if (!Readable()) return std::nullopt;
  // Only a form with a ~ can be an alias; any other one belongs to the
  // first of its letter-case variants that exists. Asking for them in that
  // order is the cheapest way to decide: whichever spelling is found first
  // (the lower-case one, as Linux users name files, is the last), it owns
  // the form only once every spelling before it is known to be absent, and
  // a form that nothing holds takes them all.
  if (listing_) return FromListing(form);
  if (form.find('~') != std::string::npos) return FromAliasGroup(form);
  auto known = owners_.find(form);
  if (known == owners_.end()) {
    // The form itself in host bytes (all capitals) sorts first.
    std::string owner = Cp437ToHostName(form);
    Probe probe = ProbeName(owner);
    if (probe == Probe::kUnknown) return FromListing(form);
    if (probe == Probe::kAbsent) {
      owner.clear();
      PlainFormSpellings spellings(form);
      if (!MayProbe(spellings.size() - 1)) return FromListing(form);
      for (std::size_t i = 1; i < spellings.size() && owner.empty(); ++i) {
        std::string spelling = spellings[i];
        probe = ProbeName(spelling);
        if (probe == Probe::kUnknown) return FromListing(form);
        if (probe == Probe::kPresent) owner = std::move(spelling);
      }
    }
    known = owners_.emplace(form, owner).first;
  }
  if (known->second.empty()) return std::nullopt;
  return Entry{known->second, form, 0};
}

std::string HostDirectory::FormOf(const std::string& host_name) {
  if (!Readable()) return "";
  std::optional<std::string> plain = listing_ ? std::nullopt : PlainDosName(host_name);
  if (plain) {
    auto known = owners_.find(*plain);
    if (known == owners_.end()) {
      // It keeps its plain form unless a variant that sorts before it exists.
      PlainFormSpellings spellings(*plain);
      std::size_t before = spellings.IndexOf(host_name).value_or(0);
      bool owner = before == 0 || MayProbe(before);
      for (std::size_t i = 0; owner && i < before; ++i)
        owner = ProbeName(spellings[i]) == Probe::kAbsent;
      if (owner) known = owners_.emplace(*plain, host_name).first;
    }
    if (known != owners_.end() && known->second == host_name) return *plain;
  }
  Listing& listing = FullListing();
  auto it = std::lower_bound(listing.names.begin(), listing.names.end(), host_name);
  if (it == listing.names.end() || *it != host_name) return "";
  return listing.forms[it - listing.names.begin()];
}

std::vector<HostDirectory::Entry> HostDirectory::All() {
  std::vector<Entry> entries;
  if (!Readable()) return entries;
  Listing& listing = FullListing();
  for (std::size_t i = 0; i < listing.names.size(); ++i)
    if (!listing.forms[i].empty())
      entries.push_back({listing.names[i], listing.forms[i], listing.types[i]});
  return entries;
}

// One pass over a directory for a pattern that no alias can match: the
// plain forms that match, each kept by the first of its variants. While
// the directory is small its whole listing is kept instead, and true
// returned: then the listing answers.
bool HostDirectory::MatchInOnePass(std::string_view pattern, std::vector<Entry>& matches) {
  std::unordered_map<std::string, Entry> owners;
  std::vector<std::pair<std::string, unsigned char>> all;
  bool keep_all = true;
  bool read = ReadNames([&](std::string_view name, unsigned char type) {
    if (keep_all) {
      all.emplace_back(name, type);
      if (all.size() > kKeptListingLimit) {
        keep_all = false;
        std::vector<std::pair<std::string, unsigned char>>().swap(all);
      }
    }
    if (!MayMatchAtFirst(pattern, name)) return;
    std::optional<std::string> plain = PlainDosName(name);
    if (!plain || !MatchesDosPattern(pattern, *plain)) return;
    auto [it, fresh] = owners.try_emplace(*plain, Entry{std::string(name), *plain, type});
    if (!fresh && name < it->second.host_name) it->second = Entry{std::string(name), *plain, type};
  });
  if (!read) return false;
  if (!keep_all) {
    for (auto& [form, entry] : owners) {
      owners_[form] = entry.host_name;
      matches.push_back(std::move(entry));
    }
    return false;
  }
  listing_ = SortedListing(std::move(all));
  return true;
}

std::vector<HostDirectory::Entry> HostDirectory::Matching(std::string_view pattern) {
  std::vector<Entry> matches;
  if (!Readable()) return matches;
  if (!HasWildcard(pattern)) {
    std::optional<std::string> form = FormOfName(pattern);
    if (std::optional<Entry> entry = form ? FindForm(*form) : std::nullopt)
      matches.push_back(std::move(*entry));
    return matches;
  }
  if (!listing_ && !PatternMayMatchAlias(pattern) && !MatchInOnePass(pattern, matches))
    return matches;
  Listing& listing = FullListing();
  for (std::size_t i = 0; i < listing.names.size(); ++i) {
    if (!listing.forms[i].empty() && MatchesDosPattern(pattern, listing.forms[i]))
      matches.push_back({listing.names[i], listing.forms[i], listing.types[i]});
  }
  return matches;
}

void HostDirectory::Added(const std::string& host_name) {
  if (std::optional<std::string> plain = PlainDosName(host_name)) owners_.erase(*plain);
  NoteInGroup(host_name, true);
  if (!listing_) return;
  Listing& listing = SortedListingNow();
  auto it = std::lower_bound(listing.names.begin(), listing.names.end(), host_name);
  std::size_t at = it - listing.names.begin();
  if (it != listing.names.end() && *it == host_name) {
    if (listing.removed[at]) listing.settled = false;
    listing.removed[at] = false;
    listing.types[at] = 0;
    return;
  }
  listing.names.insert(it, host_name);
  listing.types.insert(listing.types.begin() + at, 0);
  listing.removed.insert(listing.removed.begin() + at, false);
  listing.settled = false;
}

void HostDirectory::Removed(const std::string& host_name) {
  if (std::optional<std::string> plain = PlainDosName(host_name)) owners_.erase(*plain);
  NoteInGroup(host_name, false);
  if (!listing_) return;
  Listing& listing = SortedListingNow();
  auto it = std::lower_bound(listing.names.begin(), listing.names.end(), host_name);
  if (it == listing.names.end() || *it != host_name) return;
  listing.removed[it - listing.names.begin()] = true;
  listing.settled = false;
}

}  // namespace taviko
