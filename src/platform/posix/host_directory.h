#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/posix/support.h"

namespace taviko {

// Reads the names of the open directory `directory_fd` from its start,
// through a descriptor of its own, and calls visit(name, d_type) for each
// ("." and ".." among them; d_type 0 when the host does not tell). A
// failing read ends the names. False when the directory cannot be read.
//
// A directory is read from the host once per process while it stays as it
// was: the names of a small directory (up to a few thousand entries) are
// kept with its identity, change and modification times and size as they
// were before the read, and a later call for the same directory while all
// of those still hold is answered from what was kept, left-over kept and
// temporary names included. Every consumer in this process (the DOS view,
// the search for left-over kept and temporary files, the holders of kept
// names) shares it, so any of them may ask freely. A change the host
// stamps (by anyone) sends the next call to the host again.
bool ReadDirectoryNames(int directory_fd,
                        const std::function<void(std::string_view, unsigned char)>& visit);
// Lets go of what was kept of a host directory's names (nothing when it
// cannot be reached), so that the next ReadDirectoryNames asks the host:
// for a caller that must see what others changed, on a host whose stamps
// may be too coarse to tell. Never fails.
void ForgetDirectoryNames(const std::string& host_path);
// How many times this process has read a directory's names from the host
// (not those answered from what was kept), for tests.
int DirectoryNameReads();

// How many entries a host directory of `size_on_host` bytes (its st_size)
// holds, as a guess.
std::size_t EstimatedEntries(long long size_on_host);
// What a failed lookup costs on a host file system, told by its type
// (statfs's f_type): where the kernel keeps a record of the names that are
// not there (ext4), a probe asked before costs about what reading one or
// two entries costs; tmpfs keeps none, and a probe costs about what four
// entries do, as it is taken to on every other file system.
enum class FailedLookups { kCostly, kRemembered };
FailedLookups FailedLookupsOf(long long file_system_type);
// Whether asking the host for `probes` names costs less than reading the
// names of a directory of about `estimated_entries`.
bool ProbingIsCheaper(std::size_t probes, std::size_t estimated_entries,
                      FailedLookups lookups = FailedLookups::kCostly);

// One host directory as the DOS view sees it, read no more than the answers
// need: a name that is a plain 8.3 form is decided by asking the host for
// its few letter-case variants, a wildcard that no alias can match is
// answered in one pass that keeps only the matches, and only what needs
// the aliases reads (and keeps) the whole sorted listing, once. Changes that
// this process makes are told to it (Added, Removed) so that what it keeps
// stays true; changes by others after it has looked are not seen.
//
// The answers are those of AssignDosNames over the sorted names of the
// whole directory. A directory of more than a few thousand entries that is
// searched with wildcards keeps only the matches of each search, so a
// second, different pattern reads it again: its memory stays flat in the
// size of the directory instead.
class HostDirectory {
 public:
  explicit HostDirectory(std::string host_path);
  ~HostDirectory();
  HostDirectory(const HostDirectory&) = delete;
  HostDirectory& operator=(const HostDirectory&) = delete;

  struct Entry {
    std::string host_name;
    std::string dos_name;
    unsigned char type = 0;  // the directory entry's d_type; 0 (DT_UNKNOWN) when not known
  };

  const std::string& path() const { return path_; }
  // Whether the directory exists and can be read; asked of the host once.
  bool Readable();
  // Why it cannot be read, as the host said (an errno value); 0 while it
  // can, or before it was asked.
  int open_error() const { return open_error_; }
  // The entry whose 8.3 name is `form` (as FormOfName gives it); nullopt
  // when there is none or the directory cannot be read.
  std::optional<Entry> FindForm(const std::string& form);
  // The 8.3 name of the existing entry `host_name`; "" when it is not seen.
  std::string FormOf(const std::string& host_name);
  // Every entry that is seen, in host-name order.
  std::vector<Entry> All();
  // The entries whose 8.3 names match a search pattern, in no set order.
  std::vector<Entry> Matching(std::string_view pattern);

  // This process has made `host_name` appear in, or vanish from, the directory.
  void Added(const std::string& host_name);
  void Removed(const std::string& host_name);

  // Lets go of what this process keeps of the directory's names for every
  // reader (ReadDirectoryNames), without asking the host. Never fails.
  void LetGoOfNames();

  // Closes the directory's handle; it is opened again when needed.
  void Release();
  // Whether the directory's handle is open now.
  bool IsOpen() const { return fd_.valid(); }

  // Which directory this is and when its entries last changed, as the host
  // said when it was first opened, before any of its names were read; a
  // change of its entries (a name created, removed or renamed in it, by
  // anyone) gives it a new `changed`.
  struct Stamp {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long changed = 0;  // nanoseconds
    bool operator==(const Stamp&) const = default;
  };
  // nullopt when the directory cannot be read.
  std::optional<Stamp> OpenedStamp();
  // Whether the host path still leads to the directory first opened and its
  // entries are as they were then; false when that cannot be asked.
  bool UnchangedSinceOpened();

  // Whether this is the same host directory as `other` (reached by another
  // path, through a symbolic link or another drive); false when either
  // cannot be read.
  bool SameAs(const HostDirectory& other) const;

  // How many times the host was asked for the directory's names (for tests).
  int reads() const { return reads_; }

 private:
  struct Listing {
    std::vector<std::string> names;  // sorted bytewise
    std::vector<unsigned char> types;
    std::vector<bool> removed;       // entries gone since the read
    std::vector<std::string> forms;  // index for index, once names are settled
    bool settled = false;
    // The names and types as read, before they are sorted into the above.
    std::vector<std::pair<std::string, unsigned char>> unsorted;
    bool sorted = true;
  };
  // The names of one alias group (AliasGroupOfName), sorted, and their forms.
  struct AliasGroupNames {
    std::vector<std::string> names;
    std::vector<unsigned char> types;
    std::vector<std::string> forms;
    bool settled = false;
  };
  enum class Probe { kAbsent, kPresent, kUnknown };

  template <typename Visit>
  bool ReadNames(Visit&& visit);
  // Names and types as read, sorted by name, not yet given their forms.
  static Listing SortedListing(std::vector<std::pair<std::string, unsigned char>> read);
  Listing& ReadListing();       // read, perhaps not yet sorted
  Listing& SortedListingNow();  // read and sorted, forms not yet given
  Listing& FullListing();       // with every entry's form
  std::optional<Entry> OwnerInListing(const std::string& form);
  void Settle();
  int Handle();  // the open directory, -1 when it cannot be had
  Probe ProbeName(const std::string& host_name);
  bool MayProbe(std::size_t probes);
  std::optional<Entry> FromListing(const std::string& form);
  std::optional<Entry> FromAliasGroup(const std::string& form);
  void NoteInGroup(const std::string& host_name, bool present);
  bool MatchInOnePass(std::string_view pattern, std::vector<Entry>& matches);

  std::string path_;
  UniqueFd fd_;
  std::optional<bool> readable_;
  int open_error_ = 0;
  std::size_t estimated_entries_ = 0;
  FailedLookups failed_lookups_ = FailedLookups::kCostly;
  unsigned long long device_ = 0, inode_ = 0;
  long long changed_ = 0;
  std::optional<Listing> listing_;
  // Plain 8.3 form -> host name that keeps it ("" when none does), as probed.
  std::unordered_map<std::string, std::string> owners_;
  // Alias groups read for a form with a ~ while there is no full listing.
  std::unordered_map<std::string, AliasGroupNames> groups_;
  int reads_ = 0;
  std::size_t probes_asked_ = 0;
};

}  // namespace taviko
