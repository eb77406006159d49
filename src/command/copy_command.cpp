#include "command/copy_command.h"

#include <optional>

#include "base/run_error.h"
#include "command/command_line.h"
#include "command/messages.h"
#include "command/target_names.h"
#include "platform/file_names.h"

namespace taviko {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Where the last component of a path begins.
std::size_t LastComponentStart(std::string_view path) {
  std::size_t at = path.find_last_of("\\/:");
  return at == std::string_view::npos ? 0 : at + 1;
}

std::string LastComponent(std::string_view path) {
  return std::string(path.substr(LastComponentStart(path)));
}

// The directory of a full path: everything before the last separator, but
// the root keeps its separator ("C:\").
std::string DirectoryOf(std::string_view full_path) {
  std::size_t start = LastComponentStart(full_path);
  if (start == 0) return std::string(full_path);
  std::size_t end = start - 1;
  if (end == 0 || full_path[end - 1] == ':') ++end;
  return std::string(full_path.substr(0, end));
}

std::string JoinPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!path.empty() && !IsSeparator(path.back())) path += '\\';
  path += name;
  return path;
}

struct Target {
  enum class Kind { kDirectory, kTemplate, kFile };
  Kind kind = Kind::kFile;
  std::string directory;  // full DOS path
  std::string name;       // the DOS name (kFile) or the template (kTemplate)
  std::string written;    // the last component as written
};

class Copier {
 public:
  Copier(FileSystem& files, std::string& output) : files_(files), output_(output) {}

  bool Run(const std::string& source, const std::optional<std::string>& target) {
    std::optional<NormalisedName> source_path = Name(source, /*is_source=*/true);
    if (!source_path) return Finish(false);
    std::string pattern = source_path->path;
    bool listed = source_path->has_wildcard;
    std::string prefix = source.substr(0, LastComponentStart(source));
    // A link to a directory is no directory to copy from (nor a file).
    FileEntry named = listed ? FileEntry{} : files_.Look(pattern);
    if (named.kind == FileEntry::Kind::kDirectory && !named.link) {
      pattern = JoinPath(pattern, "*.*");
      listed = true;
      prefix = JoinPath(source, "");
    }
    std::vector<std::string> names = FilesToCopy(pattern);
    if (names.empty()) {
      Line(FileNotFoundMessage(source));
      return Finish(false);
    }
    std::optional<Target> resolved = ResolveTarget(target);
    if (!resolved) return Finish(false);
    std::string directory = DirectoryOf(pattern);
    if (resolved->kind == Target::Kind::kFile && names.size() > 1) {
      std::vector<std::string> sources;
      for (const std::string& name : names) {
        Line(prefix + name);
        sources.push_back(JoinPath(directory, name));
      }
      return Finish(CopyOne(sources, *resolved, resolved->name, resolved->written));
    }
    for (const std::string& name : names) {
      if (listed) Line(prefix + name);
      bool into_directory = resolved->kind == Target::Kind::kDirectory;
      std::string target_name = into_directory ? name
                                : resolved->kind == Target::Kind::kTemplate
                                    ? ApplyNameTemplate(resolved->name, name)
                                    : resolved->name;
      std::string written = into_directory ? name : resolved->written;
      if (!CopyOne({JoinPath(directory, name)}, *resolved, target_name, written))
        return Finish(false);
    }
    return Finish(true);
  }

 private:
  void Line(std::string_view text) {
    output_.append(text);
    output_.append(kLineEnd);
  }

  bool Finish(bool ok) {
    Line(FilesCopiedMessage(copied_));
    return ok;
  }

  // The files a source pattern selects that can be copied: a symbolic link
  // that leads to a directory, a pipe, a device or nowhere is no file.
  std::vector<std::string> FilesToCopy(const std::string& pattern) {
    std::vector<std::string> names = files_.FindFiles(pattern);
    std::string directory = DirectoryOf(pattern);
    std::erase_if(names, [&](const std::string& name) {
      FileEntry entry = files_.Look(JoinPath(directory, name));
      return entry.link && entry.kind != FileEntry::Kind::kFile;
    });
    return names;
  }

  std::optional<NormalisedName> Name(const std::string& written, bool is_source) {
    try {
      return NormaliseFileName(written, files_);
    } catch (const RunError& error) {
      if (error.kind() == ErrorKind::kDeviceUnavailable) {
        Line(InvalidDriveMessage());
      } else {
        Line(is_source ? FileNotFoundMessage(written) : PathNotFoundMessage(written));
      }
      return std::nullopt;
    }
  }

  std::optional<Target> ResolveTarget(const std::optional<std::string>& written) {
    std::optional<NormalisedName> path = Name(written.value_or("*.*"), /*is_source=*/false);
    if (!path) return std::nullopt;
    Target target;
    target.name = LastComponent(path->path);
    target.written = LastComponent(written.value_or("*.*"));
    if (target.name.empty()) {
      target.kind = Target::Kind::kDirectory;
      target.directory = path->path.size() > 1 && path->path[path->path.size() - 2] != ':'
                             ? path->path.substr(0, path->path.size() - 1)
                             : path->path;
    } else if (path->has_wildcard) {
      target.kind = Target::Kind::kTemplate;
      target.directory = DirectoryOf(path->path);
    } else if (FileEntry named = files_.Look(path->path);
               named.kind == FileEntry::Kind::kDirectory && !named.link) {
      // A link to a directory is a name to replace, never a way into the
      // directory it leads to ("NAME\" still is).
      target.kind = Target::Kind::kDirectory;
      target.directory = path->path;
    } else {
      target.directory = DirectoryOf(path->path);
    }
    if (files_.Look(target.directory).kind != FileEntry::Kind::kDirectory) {
      Line(PathNotFoundMessage(written.value_or(".")));
      return std::nullopt;
    }
    return target;
  }

  bool CopyOne(const std::vector<std::string>& sources, const Target& target,
               std::string target_name, const std::string& written) {
    // "NAME." is the DOS way to write a name without an extension.
    if (target_name.ends_with('.')) target_name.pop_back();
    FileEntry existing = files_.Look(JoinPath(target.directory, target_name));
    // DOS creates no file over a hidden one, so a dot file is never
    // written over through its alias.
    // A symbolic link is replaced as a link, whatever it leads to; of the
    // other names that are no file (a FIFO, a device) the replacement itself
    // knows which it may replace.
    bool refused = existing.link ? existing.hidden
                                 : existing.kind == FileEntry::Kind::kDirectory ||
                                       existing.read_only || existing.hidden;
    if (refused) {
      Line(AccessDeniedMessage(target_name));
      return false;
    }
    if (existing.kind == FileEntry::Kind::kFile && !existing.link && sources.size() == 1 &&
        files_.Look(sources[0]).identity == existing.identity) {
      Line(CopiedOntoItselfMessage());
      return false;
    }
    std::string host_name =
        existing.kind == FileEntry::Kind::kFile || existing.kind == FileEntry::Kind::kOther ||
                existing.link
            ? existing.host_name
            : NewHostName(target_name, written, files_.Look(sources[0]).host_name);
    switch (files_.WriteCopy(target.directory, host_name, sources)) {
      case WriteOutcome::kDone:
        ++copied_;
        return true;
      case WriteOutcome::kSourceUnreadable:
        Line(ReadErrorMessage(LastComponent(sources[0])));
        return false;
      case WriteOutcome::kNoSpace:
        Line(InsufficientDiskSpaceMessage());
        return false;
      case WriteOutcome::kAccessDenied:
        Line(AccessDeniedMessage(target_name));
        return false;
      case WriteOutcome::kTooManyFiles:
        Line(TooManyOpenFilesMessage());
        return false;
      case WriteOutcome::kNoTemporaryName:
        Line(NoTemporaryFileMessage(target_name));
        return false;
      case WriteOutcome::kCommitFailed:
        Line(WriteErrorMessage(target_name) + " (the old file is still there)");
        return false;
      case WriteOutcome::kCommitFailedTargetGone:
        Line(WriteErrorMessage(target_name) + " (its name is empty now)");
        return false;
      case WriteOutcome::kFailed:
        break;
    }
    Line(WriteErrorMessage(target_name));
    return false;
  }

  FileSystem& files_;
  std::string& output_;
  int copied_ = 0;
};

}  // namespace

bool RunCopy(std::string_view arguments, FileSystem& files, std::string& output) {
  CopyArguments parsed = ParseCopyArguments(arguments);
  if (!parsed.error.empty()) {
    output.append(parsed.error);
    output.append(kLineEnd);
    return false;
  }
  std::optional<std::string> target;
  if (parsed.names.size() > 1) target = parsed.names[1];
  return Copier(files, output).Run(parsed.names[0], target);
}

}  // namespace taviko
