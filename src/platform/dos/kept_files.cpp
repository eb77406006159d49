#include "platform/dos/kept_files.h"

#include <algorithm>
#include <cstdint>

#include "base/dos_names.h"
#include "base/upper_case.h"
#include "platform/dos/support.h"

namespace taviko {
namespace {

// DOS keeps a directory path within 64 bytes after the drive and colon
// ("C:" and "\DIR\...\TAVIKO.KPT"); so a kept path stays within 79.
constexpr std::size_t kMaxDirectoryPath = 66;

// A kept file's places: its directory's subdirectory and its path there.
struct KeptPlace {
  std::string directory;      // "C:\SCREENS\TAVIKO.KPT"
  std::string path;           // "C:\SCREENS\TAVIKO.KPT\WELCOME.ANS"
  std::string original_name;  // "WELCOME.ANS"
};

KeptPlace PlaceOf(const std::string& full_path) {
  auto [directory, name] = SplitDosPath(full_path);
  KeptPlace place;
  place.directory = directory + std::string(kKeptDirectoryName);
  place.path = place.directory + "\\" + name;
  place.original_name = name;
  return place;
}

std::string HiddenName(const std::string& name) {
  return std::string(kKeptDirectoryName) + "\\" + name;
}

bool IsMissing(std::uint16_t error) {
  return error == dos::kFileNotFound || error == dos::kPathNotFound;
}

// Makes the subdirectory, or finds it made; hidden and system either way.
bool HaveKeptDirectory(const std::string& directory) {
  if (dos::MakeDirectory(directory.c_str()) != 0) {
    std::uint8_t attributes = 0;
    if (dos::GetAttributes(directory.c_str(), attributes) != 0 ||
        (attributes & dos::kDirectory) == 0)
      return false;
  }
  dos::SetAttributes(directory.c_str(), dos::kHidden | dos::kSystem);
  return true;
}

// Removes the subdirectory when nothing is left in it. Some DOS versions
// remove no directory with attributes, so they go first and come back
// when it is not empty.
void RemoveIfEmpty(const std::string& directory) {
  std::uint8_t attributes = 0;
  if (dos::GetAttributes(directory.c_str(), attributes) != 0 || (attributes & dos::kDirectory) == 0)
    return;
  dos::SetAttributes(directory.c_str(), 0);
  if (dos::RemoveDirectory(directory.c_str()) != 0)
    dos::SetAttributes(directory.c_str(), attributes & (dos::kHidden | dos::kSystem));
}

std::string KeyOf(const std::string& path) {
  std::string key;
  for (char c : path) key += c == '/' ? '\\' : RaiseLetter(c);
  return key;
}

}  // namespace

KeptDosFiles::Keeping KeptDosFiles::Keep(const std::string& full_path,
                                         std::optional<KeptFile>& kept) {
  std::uint8_t attributes = 0;
  std::uint16_t error = dos::GetAttributes(full_path.c_str(), attributes);
  if (IsMissing(error)) return Keeping::kVanished;
  if (error != 0) return Keeping::kNotKept;
  if ((attributes & dos::kReadOnly) != 0) return Keeping::kDenied;
  if ((attributes & (dos::kDirectory | dos::kVolumeLabel)) != 0) return Keeping::kNotKept;
  KeptPlace place = PlaceOf(full_path);
  if (place.directory.size() > kMaxDirectoryPath || !HaveKeptDirectory(place.directory))
    return Keeping::kNotKept;
  // The name may still hold a kept file that could not be settled.
  if (dos::RenameFile(full_path.c_str(), place.path.c_str()) != 0) {
    RemoveIfEmpty(place.directory);
    return Keeping::kNotKept;
  }
  held_.push_back(KeyOf(place.path));
  kept = KeptFile{full_path, HiddenName(place.original_name)};
  return Keeping::kKept;
}

PutBackResult KeptDosFiles::PutBack(const KeptFile& kept) {
  KeptPlace place = PlaceOf(kept.full_path);
  std::uint8_t attributes = 0;
  std::uint16_t error = dos::GetAttributes(kept.full_path.c_str(), attributes);
  if (error == 0) {
    if ((attributes & dos::kDirectory) != 0)
      return {PutBackOutcome::kNameBlocked, "its name holds a directory"};
    return {PutBackOutcome::kNameTaken, ""};
  }
  if (!IsMissing(error)) return {PutBackOutcome::kFailed, "its name cannot be looked at"};
  error = dos::GetAttributes(place.path.c_str(), attributes);
  if (IsMissing(error)) {
    Forget(place.path);
    return {PutBackOutcome::kGone, ""};
  }
  if (error != 0 || dos::RenameFile(place.path.c_str(), kept.full_path.c_str()) != 0)
    return {PutBackOutcome::kFailed, "DOS refused the move"};
  Forget(place.path);
  RemoveIfEmpty(place.directory);
  return {PutBackOutcome::kPutBack, ""};
}

void KeptDosFiles::Remove(const KeptFile& kept) {
  KeptPlace place = PlaceOf(kept.full_path);
  std::uint16_t error = dos::DeleteFile(place.path.c_str());
  if (error != 0 && !IsMissing(error)) return;
  Forget(place.path);
  RemoveIfEmpty(place.directory);
}

std::vector<KeptFile> KeptDosFiles::TakeLeftOvers(const std::string& full_path) {
  std::vector<KeptFile> left_over;
  KeptPlace place = PlaceOf(full_path);  // its name part is the pattern
  if (place.directory.size() > kMaxDirectoryPath) return left_over;
  std::string directory = SplitDosPath(full_path).first;
  {
    dos::SearchArea search;
    constexpr std::uint8_t kAnyFile = dos::kReadOnly | dos::kHidden | dos::kSystem | dos::kArchive;
    for (bool found = search.First(place.path.c_str(), kAnyFile); found; found = search.Next()) {
      if ((search.record.attributes & (dos::kDirectory | dos::kVolumeLabel)) != 0) continue;
      std::string name = search.record.name;
      std::string kept_path = place.directory + "\\" + name;
      if (Holds(kept_path)) continue;
      held_.push_back(KeyOf(kept_path));
      left_over.push_back({directory + name, HiddenName(name)});
    }
  }
  // One made by a run killed before it moved anything there.
  if (left_over.empty()) RemoveIfEmpty(place.directory);
  return left_over;
}

bool KeptDosFiles::Holds(const std::string& kept_path) const {
  return std::find(held_.begin(), held_.end(), KeyOf(kept_path)) != held_.end();
}

void KeptDosFiles::Forget(const std::string& kept_path) {
  auto held = std::find(held_.begin(), held_.end(), KeyOf(kept_path));
  if (held != held_.end()) held_.erase(held);
}

}  // namespace taviko
