#include "platform/posix/name_holders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "base/dos_names.h"
#include "platform/kept_names.h"
#include "platform/posix/host_directory.h"
#include "platform/safe_replace.h"

namespace taviko {
namespace {

// What DOS compares of a host name: its 8.3 form, or the name folded.
std::string NameKey(std::string_view host_name) {
  return PlainDosName(host_name).value_or(FoldName(host_name));
}

// How many bytes fold to the same byte as each byte.
std::size_t SameFoldedCount(char byte) {
  static const std::array<unsigned char, 256> counts = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c)
      ++table[static_cast<unsigned char>(FoldNameByte(static_cast<char>(c)))];
    return table;
  }();
  return counts[static_cast<unsigned char>(FoldNameByte(byte))];
}

// The spellings of a name without a plain form: the same bytes folded, the
// name itself first.
class FoldedSpellings {
 public:
  explicit FoldedSpellings(const std::string& name) : name_(name), digits_(name.size(), 0) {
    // Each byte's own first, then the others that fold as it does.
    for (char byte : name) {
      std::string same(1, byte);
      for (int c = 0; c < 256; ++c) {
        char other = static_cast<char>(c);
        if (other != byte && FoldNameByte(other) == FoldNameByte(byte)) same += other;
      }
      same_.push_back(std::move(same));
    }
  }
  // The next spelling; false after the last.
  bool Next(std::string& spelling) {
    if (first_) {
      first_ = false;
      spelling = name_;
      return true;
    }
    for (std::size_t i = 0; i < name_.size(); ++i) {
      if (++digits_[i] < same_[i].size()) {
        spelling = name_;
        for (std::size_t j = 0; j < name_.size(); ++j) spelling[j] = same_[j][digits_[j]];
        return true;
      }
      digits_[i] = 0;
    }
    return false;
  }

 private:
  std::string name_;
  std::vector<std::string> same_;
  std::vector<std::size_t> digits_;
  bool first_ = true;
};

bool IsLeftOut(std::string_view name) {
  return name == "." || name == ".." || IsKeptHostName(name) || IsReplacementTemporary(name);
}

}  // namespace

std::size_t SpellingCount(const std::string& host_name, std::size_t limit) {
  if (std::optional<std::string> form = PlainDosName(host_name))
    return std::min(PlainFormSpellings(*form).size(), limit + 1);
  std::size_t count = 1;
  for (char byte : host_name) {
    count *= SameFoldedCount(byte);
    if (count > limit) return limit + 1;
  }
  return count;
}

NameHolders::NameHolders(std::string host_directory, const std::vector<std::string>& originals)
    : path_(std::move(host_directory)),
      fd_(open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  struct stat status {};
  if (!fd_.valid() || fstat(fd_.get(), &status) != 0) return;
  std::size_t entries = EstimatedEntries(status.st_size);
  std::size_t probes = 0;
  for (const std::string& original : originals) {
    probes += SpellingCount(original, 4 + entries / 4);
    keys_.insert(NameKey(original));
  }
  probing_ = ProbingIsCheaper(probes, entries);
}

NameHolders::Probe NameHolders::ProbeName(const std::string& host_name) {
  struct stat status {};
  if (fstatat(fd_.get(), host_name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0)
    return Probe::kPresent;
  return errno == ENOENT || errno == ENAMETOOLONG ? Probe::kAbsent : Probe::kUnknown;
}

bool NameHolders::Holder::file() const { return type == S_IFREG; }

std::string TypeWords(unsigned type) {
  switch (type) {
    case S_IFREG:
      return "a regular file";
    case S_IFLNK:
      return "a symbolic link";
    case S_IFIFO:
      return "a FIFO";
    case S_IFCHR:
    case S_IFBLK:
      return "a device";
    case S_IFDIR:
      return "a directory";
    case S_IFSOCK:
      return "a socket";
    default:
      return "something that cannot be told";
  }
}

// The name itself is weighed, never what a link leads to.
unsigned NameHolders::TypeOf(const std::string& host_name, unsigned char type) {
  switch (type) {
    case DT_REG:
      return S_IFREG;
    case DT_LNK:
      return S_IFLNK;
    case DT_DIR:
      return S_IFDIR;
    case DT_FIFO:
      return S_IFIFO;
    default:
      break;
  }
  struct stat status {};
  if (fstatat(fd_.get(), host_name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return 0;
  return status.st_mode & S_IFMT;
}

// The spellings asked one by one, the name's own first (a replacement most
// often has it), then the others. When the host cannot tell, `probing_`
// ends and the directory is read instead.
std::optional<NameHolders::Holder> NameHolders::ByProbes(const std::string& original) {
  std::optional<std::string> form = PlainDosName(original);
  std::optional<PlainFormSpellings> plain;
  if (form) plain.emplace(*form);
  FoldedSpellings folded(original);
  std::size_t index = 0;
  bool own = true;
  for (std::string spelling;;) {
    if (plain && own) {
      spelling = original;
      own = false;
    } else if (plain) {
      if (index == plain->size()) break;
      spelling = (*plain)[index++];
      if (spelling == original) continue;
    } else if (!folded.Next(spelling)) {
      break;
    }
    Probe probe = ProbeName(spelling);
    if (probe == Probe::kUnknown) {
      probing_ = false;
      break;
    }
    if (probe == Probe::kPresent) return Holder{spelling, TypeOf(spelling, DT_UNKNOWN)};
  }
  return std::nullopt;
}

// One read that keeps, for each name asked about, the host name holding it
// that sorts first (the one the DOS view gives a plain form to).
void NameHolders::ReadHolders() {
  read_ = true;
  holders_.clear();
  std::array<bool, 256> first_bytes{};
  for (const std::string& key : keys_)
    if (!key.empty()) first_bytes[static_cast<unsigned char>(key.front())] = true;
  ReadDirectoryNames(fd_.get(), [&](std::string_view name, unsigned char type) {
    if (IsLeftOut(name)) return;
    // A host name that begins in ASCII has a key that begins with that
    // byte folded: most names of a large directory end here.
    auto first = static_cast<unsigned char>(name.front());
    if (first < 0x80 && !first_bytes[static_cast<unsigned char>(FoldNameByte(name.front()))])
      return;
    std::string key = NameKey(name);
    if (!keys_.contains(key)) return;
    auto [it, fresh] = holders_.try_emplace(key);
    if (fresh || name < it->second.host_name)
      it->second = Holder{std::string(name), TypeOf(std::string(name), type)};
  });
}

std::optional<NameHolders::Holder> NameHolders::HolderOf(const std::string& original) {
  if (!fd_.valid()) return std::nullopt;
  if (probing_) {
    std::optional<Holder> holder = ByProbes(original);
    if (probing_) return holder;
  }
  std::string key = NameKey(original);
  if (!read_ || !keys_.contains(key)) {
    keys_.insert(key);
    ReadHolders();
  }
  auto it = holders_.find(key);
  if (it == holders_.end()) return std::nullopt;
  return it->second;
}

void NameHolders::PutBack(const std::string& original) {
  if (!read_) return;
  std::string key = NameKey(original);
  auto [it, fresh] = holders_.try_emplace(key, Holder{original, S_IFREG});
  if (!fresh && original < it->second.host_name) it->second = Holder{original, S_IFREG};
}

}  // namespace taviko
