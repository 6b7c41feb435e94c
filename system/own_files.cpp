// The files the application names itself, each made anew in its folder: a
// link or a file at the name is removed, and the new file is
// created exclusively without following links, so that no write reaches a
// file outside the folder through the name.
#include "tirva_own_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

int tirva_createOwnFile(const std::string& name, std::string& why) {
  struct stat st;
  if (lstat(name.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      why = "a folder stands at that name";
      return -1;
    }
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
      why = "a file that is not a regular one stands at that name";
      return -1;
    }
    if (unlink(name.c_str()) != 0) {
      why = std::strerror(errno);
      return -1;
    }
  } else if (errno != ENOENT) {
    why = std::strerror(errno);
    return -1;
  }
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) why = std::strerror(errno);
  return fd;
}

FILE* tirva_openOwnFile(const std::string& name, std::string& why) {
  int fd = tirva_createOwnFile(name, why);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "w");
  if (f == nullptr) {
    why = std::strerror(errno);
    close(fd);
  }
  return f;
}
