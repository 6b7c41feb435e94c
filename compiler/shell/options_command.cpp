// The options command: lists every option of the store with its value.
// Options change only through the option file and the command line.
#include <cstdio>

#include "qor_conf.h"
#include "session_words.h"
#include "tirva_shell.h"

int vkOptions(char* rest) {
  reportLeftOver(sessionWords(rest), 0);
  std::printf("Options:\n");
  print_conf();
  return 1;
}
