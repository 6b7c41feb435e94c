// The load command's checks of its argument, which run before anything is
// read: a missing name and a name that is not an ".mdl" file are refused.
// Reading the application itself is not available yet in this compiler.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "tirva_shell.h"

void stripNumbers(char* s) {
  if (s == nullptr) return;
  char* p = s;
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
  std::memmove(s, p, std::strlen(p) + 1);
}

int vkLoad(char* rest) {
  std::printf("Loading %s\n", rest != nullptr ? rest : "");
  if (rest == nullptr || *rest == '\0' || *rest == '\n') {
    std::printf("Missing source file name !\n");
    return 0;
  }
  // The first ".mdl" of the name must end it.
  const char* suffix = std::strstr(rest, ".mdl");
  if (suffix == nullptr || suffix[4] != '\0') {
    std::printf("Wrong source file name (should be *.mdl)\n");
    return 0;
  }
  return vkNotAvailable("load");
}
