// Where a data file's name leads and what kind of file it is, told before
// anything is opened, and the openers that never block on a FIFO: a FIFO
// opened without O_NONBLOCK waits for a process at its other end, so the
// file is opened non-blocking, checked with fstat, and only then read or
// emptied.
#include "vk_data_paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// As many links in a row as the kernel itself follows.
constexpr int kMaxLinks = 40;

// The text of the symbolic link at path; false with errno set on failure.
bool linkText(const std::string& path, std::string& text) {
  std::vector<char> buffer(256);
  for (;;) {
    ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return false;
    if (static_cast<size_t>(n) < buffer.size()) {
      text.assign(buffer.data(), static_cast<size_t>(n));
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// The absolute path of an existing path, without links; false with errno.
bool realPath(const std::string& path, std::string& real) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return false;
  real = resolved;
  std::free(resolved);
  return true;
}

// Whether path is folder or lies below it (both absolute and without links).
bool within(const std::string& path, const std::string& folder) {
  if (folder == "/") return true;
  return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

// Clears O_NONBLOCK on fd and wraps it in a stream of the given mode; null
// with errno set (fd closed) on failure.
FILE* blockingStream(int fd, const char* mode) {
  int flags = fcntl(fd, F_GETFL);
  FILE* f = flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1 ? nullptr : fdopen(fd, mode);
  if (f == nullptr) {
    int error = errno;
    close(fd);
    errno = error;
  }
  return f;
}

// fd when it is a regular file; otherwise fd is closed and *kind names
// what it is (null when fstat itself failed, errno set).
int regularOnly(int fd, const char** kind) {
  struct stat st;
  if (fstat(fd, &st) != 0) {
    int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  if (S_ISREG(st.st_mode)) return fd;
  close(fd);
  *kind = vkFileKindName(st.st_mode);
  return -1;
}

}  // namespace

std::string vkFolderOf(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

bool vkWriteTarget(const std::string& path, std::string& target, std::string& why, bool& linked) {
  linked = false;
  std::string at = path;
  for (int hops = 0;; ++hops) {
    struct stat st;
    if (lstat(at.c_str(), &st) == 0) {
      if (!S_ISLNK(st.st_mode)) {
        if (realPath(at, target)) return true;
        why = std::strerror(errno);
        return false;
      }
      if (hops == kMaxLinks) {
        why = "more than " + std::to_string(kMaxLinks) + " symbolic links in a row";
        return false;
      }
      std::string text;
      if (!linkText(at, text)) {
        why = std::strerror(errno);
        return false;
      }
      linked = true;
      at = !text.empty() && text[0] == '/' ? text : vkFolderOf(at) + text;
      continue;
    }
    if (errno != ENOENT) {
      why = std::strerror(errno);
      return false;
    }
    // Not there: an open for writing creates it in its folder.
    const std::string folder = vkFolderOf(at);
    std::string real;
    if (!realPath(folder, real)) {
      why = "its folder " + folder + ": " + std::strerror(errno);
      return false;
    }
    target = real + (real == "/" ? "" : "/") + at.substr(folder.size());
    return true;
  }
}

const char* vkFileKindName(mode_t mode) {
  if (S_ISREG(mode)) return "";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "not a file of a known kind";
}

std::string vkOutputRefusal(const char* kind, const std::string& path, const std::vector<std::string>& modelFiles) {
  const std::string named = std::string(kind) + " file " + path;
  std::string target, why;
  bool linked = false;
  if (!vkWriteTarget(path, target, why, linked)) {
    // Without a link the open reports the same error itself.
    return linked ? named + " is a symbolic link that cannot be followed (" + why + "): refused !" : "";
  }
  struct stat st;
  bool there = stat(target.c_str(), &st) == 0;
  std::string folder;
  if (linked && realPath(vkFolderOf(path), folder) && !within(target, folder))
    return named + " leads out of " + vkFolderOf(path) + " to " + target + (there ? "" : ", which is not there") +
           ": refused !";
  if (!there) return "";
  for (const std::string& m : modelFiles) {
    struct stat model;
    if (stat(m.c_str(), &model) == 0 && model.st_dev == st.st_dev && model.st_ino == st.st_ino)
      return named + " is the same file as " + m + ": refused !";
  }
  if (!S_ISREG(st.st_mode)) return named + " is not a regular file (" + vkFileKindName(st.st_mode) + "): refused !";
  return "";
}

FILE* vkOpenForReading(const std::string& path, const char** kind) {
  *kind = nullptr;
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 || (fd = regularOnly(fd, kind)) < 0) return nullptr;
  return blockingStream(fd, "r");
}

FILE* vkOpenForWriting(const std::string& path, const char** kind) {
  *kind = nullptr;
  std::string target, why;
  bool linked = false;
  const std::string at = vkWriteTarget(path, target, why, linked) ? target : path;
  int fd = open(at.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0 || (fd = regularOnly(fd, kind)) < 0) return nullptr;
  if (ftruncate(fd, 0) != 0) {
    int error = errno;
    close(fd);
    errno = error;
    return nullptr;
  }
  return blockingStream(fd, "w");
}
