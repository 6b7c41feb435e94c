// The files a program names itself, each made anew in its folder: a link or
// a file at the name is removed, and the new file is created exclusively
// without following links, so that no write reaches a file outside the
// folder through the name. What else stands there is never opened: a FIFO
// would hold the program until someone read it.
#include "tirva_own_files.h"

#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ios>

namespace {

const char* const kFolderThere = "a folder stands at that name";
const char* const kOtherFileThere = "a file that is not a regular one stands at that name";

}  // namespace

bool tirva_clearOwnFile(const std::string& name, std::string& why) {
  struct stat st;
  if (lstat(name.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;
    why = std::strerror(errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    why = kFolderThere;
    return false;
  }
  if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    why = kOtherFileThere;
    return false;
  }
  if (unlink(name.c_str()) != 0) {
    why = std::strerror(errno);
    return false;
  }
  return true;
}

int tirva_createOwnFile(const std::string& name, std::string& why) {
  if (!tirva_clearOwnFile(name, why)) return -1;
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) why = std::strerror(errno);
  return fd;
}

namespace {

// The stream of an open descriptor (none when fd is -1, why then holding
// the reason); the descriptor is closed when no stream can be made of it.
FILE* streamOf(int fd, const char* mode, std::string& why) {
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, mode);
  if (f == nullptr) {
    why = std::strerror(errno);
    close(fd);
  }
  return f;
}

}  // namespace

FILE* tirva_openOwnFile(const std::string& name, std::string& why) {
  return streamOf(tirva_createOwnFile(name, why), "w", why);
}

bool tirva_writeOwnFile(const std::string& name, const std::string& text, std::string& why, unsigned mode) {
  FILE* f = tirva_openOwnFile(name, why);
  if (f == nullptr) return false;
  if (mode != 0 && fchmod(fileno(f), static_cast<mode_t>(mode)) != 0) {
    why = std::strerror(errno);
    std::fclose(f);
    return false;
  }
  size_t written = std::fwrite(text.data(), 1, text.size(), f);
  int err = written != text.size() ? errno : 0;
  if (std::fclose(f) != 0 && err == 0) err = errno;
  if (written != text.size() || err != 0) {
    why = std::strerror(err != 0 ? err : EIO);
    return false;
  }
  return true;
}

std::streambuf* tirva_benchFileBuffer(const char* name) {
  std::string why;
  int fd = tirva_createOwnFile(name, why);
  if (fd < 0) {
    std::fprintf(stderr, "Can't create the bench file %s: %s !\n", name, why.c_str());
    return nullptr;
  }
  return new __gnu_cxx::stdio_filebuf<char>(fd, std::ios::out);
}

namespace {

// Why the file st describes (found at a name without following a link) is
// not one this program made there; empty when it may be.
std::string notOwnFile(const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return "a symbolic link stands at that name";
  if (S_ISDIR(st.st_mode)) return kFolderThere;
  if (!S_ISREG(st.st_mode)) return kOtherFileThere;
  if (st.st_nlink > 1) return "a file with another name elsewhere stands at that name";
  return "";
}

}  // namespace

int tirva_reopenOwnFile(const std::string& name, int flags, std::string& why) {
  struct stat st;
  if (lstat(name.c_str(), &st) != 0) {
    why = std::strerror(errno);
    return -1;
  }
  why = notOwnFile(st);
  if (!why.empty()) return -1;
  // What stands there may change between the look and the opening: the
  // opening neither follows a link nor waits, and the opened file is looked
  // at again.
  int fd = open(name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return -1;
  }
  if (fstat(fd, &st) != 0)
    why = std::strerror(errno);
  else
    why = notOwnFile(st);
  if (!why.empty()) {
    close(fd);
    return -1;
  }
  return fd;
}

FILE* tirva_appendOwnFile(const std::string& name, std::string& why) {
  return streamOf(tirva_reopenOwnFile(name, O_WRONLY | O_APPEND, why), "a", why);
}
