// Directories as the C library offers them: streams of entries read with
// getdents64 (whose records are struct dirent on x86-64), the working
// directory, and realpath.

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "linux/system_call.h"

using taviko::lean::Call;

// A directory stream: its descriptor and one block of entries.
struct __dirstream {
  int fd;
  std::size_t position;
  std::size_t end;
  alignas(8) char block[32 * 1024 - 64];
};

namespace {

constexpr int kMaxLinks = 40;

// The length of `text` without its last component ("/a/b" -> "/a", "/a" -> "/").
std::size_t ParentLength(const char* text, std::size_t length) {
  while (length > 1 && text[length - 1] != '/') --length;
  return length > 1 ? length - 1 : 1;
}

// Puts `link` (the target of a symbolic link) before the rest of the path
// still to resolve, `rest`; false when the whole would not fit.
bool PrependLink(const char* link, std::size_t link_length, char* rest) {
  std::size_t rest_length = std::strlen(rest);
  if (link_length + 1 + rest_length + 1 > PATH_MAX) return false;
  std::memmove(rest + link_length + 1, rest, rest_length + 1);
  std::memcpy(rest, link, link_length);
  rest[link_length] = '/';
  return true;
}

// Replaces the rest of the path with the target of the link `out` names
// followed by what came after the link (`after`), and cuts `out` back to
// where the target is resolved from; `before` is the length of `out`
// without the link's name. False with errno set on failure.
bool FollowLink(char* out, std::size_t& length, std::size_t before, const char* after, char* rest) {
  char link[PATH_MAX];
  ssize_t link_length = readlink(out, link, sizeof link);
  if (link_length < 0) return false;
  std::memmove(rest, after, std::strlen(after) + 1);
  if (!PrependLink(link, static_cast<std::size_t>(link_length), rest)) {
    errno = ENAMETOOLONG;
    return false;
  }
  length = link[0] == '/' ? 1 : before;
  out[length] = '\0';
  return true;
}

// Appends the name [at, end) to `out` (of `length`); false when too long.
bool Append(char* out, std::size_t& length, const char* at, const char* end) {
  auto name_length = static_cast<std::size_t>(end - at);
  if (length + 1 + name_length + 1 > PATH_MAX) {
    errno = ENAMETOOLONG;
    return false;
  }
  if (length > 1) out[length++] = '/';
  std::memcpy(out + length, at, name_length);
  length += name_length;
  out[length] = '\0';
  return true;
}

// Resolves `rest` (changed on the way) against `out`, which holds an
// absolute path without links. False with errno set on failure.
bool Resolve(char* out, char* rest) {
  std::size_t length = std::strlen(out);
  int links = 0;
  const char* at = rest;
  for (;;) {
    while (*at == '/') ++at;
    if (*at == '\0') return true;
    const char* end = at;
    while (*end != '\0' && *end != '/') ++end;
    if (end - at == 1 && at[0] == '.') {
      at = end;
      continue;
    }
    if (end - at == 2 && at[0] == '.' && at[1] == '.') {
      length = ParentLength(out, length);
      out[length] = '\0';
      at = end;
      continue;
    }
    std::size_t before = length;
    if (!Append(out, length, at, end)) return false;
    struct stat status;
    if (lstat(out, &status) != 0) return false;
    if (S_ISLNK(status.st_mode)) {
      if (++links > kMaxLinks) {
        errno = ELOOP;
        return false;
      }
      if (!FollowLink(out, length, before, end, rest)) return false;
      at = rest;
    } else if (*end == '/' && !S_ISDIR(status.st_mode)) {
      errno = ENOTDIR;
      return false;
    } else {
      at = end;
    }
  }
}

}  // namespace

extern "C" {

DIR* fdopendir(int fd) noexcept {
  struct stat status;
  if (fstat(fd, &status) != 0) return nullptr;
  if (!S_ISDIR(status.st_mode)) {
    errno = ENOTDIR;
    return nullptr;
  }
  auto* stream = static_cast<DIR*>(std::malloc(sizeof(DIR)));
  if (stream == nullptr) return nullptr;
  stream->fd = fd;
  stream->position = 0;
  stream->end = 0;
  return stream;
}

DIR* opendir(const char* path) noexcept {
  int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  DIR* stream = fdopendir(fd);
  if (stream == nullptr) {
    int error = errno;
    close(fd);
    errno = error;
  }
  return stream;
}

int closedir(DIR* stream) noexcept {
  int result = close(stream->fd);
  std::free(stream);
  return result;
}

int dirfd(DIR* stream) noexcept { return stream->fd; }

// Null at the end (errno unchanged) and on an error (errno set).
dirent* readdir(DIR* stream) noexcept {
  if (stream->position >= stream->end) {
    long got = Call(SYS_getdents64, stream->fd, stream->block, sizeof stream->block);
    if (got <= 0) return nullptr;
    stream->position = 0;
    stream->end = static_cast<std::size_t>(got);
  }
  auto* entry = reinterpret_cast<dirent*>(stream->block + stream->position);
  stream->position += entry->d_reclen;
  return entry;
}

char* getcwd(char* buffer, std::size_t size) noexcept {
  char* out = buffer;
  if (out == nullptr) {
    if (size == 0) size = PATH_MAX;
    out = static_cast<char*>(std::malloc(size));
    if (out == nullptr) return nullptr;
  }
  long got = Call(SYS_getcwd, out, size);
  if (got < 0 || out[0] != '/') {
    if (got >= 0) errno = ENOENT;  // unreachable from this root
    if (buffer == nullptr) std::free(out);
    return nullptr;
  }
  return out;
}

char* realpath(const char* path, char* resolved) noexcept {
  if (path == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  if (path[0] == '\0') {
    errno = ENOENT;
    return nullptr;
  }
  if (std::strlen(path) >= PATH_MAX) {
    errno = ENAMETOOLONG;
    return nullptr;
  }
  char out[PATH_MAX] = "/";
  char rest[PATH_MAX];
  std::strcpy(rest, path);
  if (path[0] != '/' && getcwd(out, sizeof out) == nullptr) return nullptr;
  if (!Resolve(out, rest)) return nullptr;
  char* result = resolved != nullptr ? resolved : static_cast<char*>(std::malloc(PATH_MAX));
  if (result != nullptr) std::strcpy(result, out);
  return result;
}

}  // extern "C"
