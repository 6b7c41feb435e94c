// Start-up of the model compiler: the continuous compiler's constants, the
// installation named by TIRVADIR and its config.txt, Readline, the option
// store and the command line; then the "> " loop until quit. A start-up
// that cannot go on ends the program with status 1, and so does a session
// in which a command failed or exhausted memory.
#include <readline/readline.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "qor_conf.h"
#include "tirva_shell.h"
#include "vk_objet.h"

namespace {

// Reads the host type from the first line of TIRVADIR/config.txt. False
// when the file cannot be opened.
bool readHostType() {
  std::string name = veskDir + "/config.txt";
  FILE* f = std::fopen(name.c_str(), "r");
  if (f == nullptr) {
    std::fprintf(stderr, "Can't find config.txt\n");
    return false;
  }
  // The first line, of at most 1023 characters.
  std::string line;
  int c = EOF;
  while (line.size() < 1023 && (c = std::getc(f)) != EOF && c != '\n') line += static_cast<char>(c);
  bool ended = line.size() < 1023 ? c == '\n' : std::getc(f) == '\n';
  if (!ended) {
    // A first line without its newline (or longer than 1023 characters):
    // reported, and what was read stands as the host type.
    std::fprintf(stderr, "Error while reading config.txt");
  }
  hostType = line;
  std::fclose(f);
  std::printf("%s\n", hostType.c_str());
  return true;
}

// Copies the logo file to the standard output. False when it cannot be
// opened.
bool printLogo() {
  std::string name = veskDir + "/tirva.art";
  std::printf("%s\n", name.c_str());
  FILE* f = std::fopen(name.c_str(), "r");
  if (f == nullptr) {
    std::printf("Failed opening the logo\n");
    return false;
  }
  char buf[1024];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) std::fwrite(buf, 1, n, stdout);
  std::printf("\n\n");
  std::fclose(f);
  return true;
}

// The command line. -1 when the shell is to start, else the exit status.
int takeArguments(int argc, char** argv) {
  if (argc == 1) return printLogo() ? -1 : 1;
  if (argc == 2) {
    if (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0) {
      std::printf("%s\n", usage);
      return 0;
    }
    if (std::strcmp(argv[1], "new") != 0) vkLoad(argv[1]);
    return -1;
  }
  if (argc == 3) {
    const char* mode = argv[1];
    if (std::strcmp(mode, "-hyb") == 0) {
      std::printf("Hybrid mode activated\n");
    } else if (std::strcmp(mode, "-cont") == 0) {
      conf_set("hybrid", 0);
      conf_set("discrete", 0);
      conf_set("continuous", 1);
      std::printf("Continuous mode only\n");
    } else if (std::strcmp(mode, "-disc") == 0) {
      conf_set("hybrid", 0);
      conf_set("discrete", 1);
      conf_set("continuous", 0);
      std::printf("Discrete mode only\n");
    } else {
      std::printf("Wrong argument: %s\n%s\n", mode, usage);
      return 1;
    }
    if (std::strcmp(argv[2], "new") != 0) vkLoad(argv[2]);
  }
  return -1;
}

}  // namespace

void ligneInit() { rl_readline_name = "Tirva"; }

namespace {

int session(int argc, char** argv) {
  if (const char* failed = std::getenv(kSessionFailedVar)) {
    sessionFailed = std::strcmp(failed, "1") == 0;
    unsetenv(kSessionFailedVar);
  }
  vkShell.commands = cde;
  vkShell.out = stdout;
  vkShell.words = cdeWords;
  objInit();
  const char* dir = std::getenv("TIRVADIR");
  if (dir == nullptr) {
    std::printf("Environment variable TIRVADIR not set !\n");
    return 1;
  }
  veskDir = dir;
  if (!readHostType()) return 1;
  vkBinDir = veskDir + "/bin/" + hostType + "/";
  vkPath = vkBinDir + "tirva";
  ligneInit();
  // An option file with a refused value stops the start-up: nothing is
  // loaded or written with options other than the file asks for.
  if (load_conf_file() < 0) return 1;
  int status = takeArguments(argc, argv);
  if (status >= 0) return status;
  vkCompilerLoop();
  std::printf("Leaving Tirva.\n");
  // A session in which anything failed does not end with 0.
  return sessionFailed ? 1 : 0;
}

}  // namespace

int vkCompilerMain(int argc, char** argv) {
  vkEndOnExhaustedMemory();
  // What throws std::bad_alloc without asking operator new (a container's
  // own allocation) ends as operator new does.
  try {
    return session(argc, argv);
  } catch (const std::bad_alloc&) {
    vkOutOfMemory();
  }
}
