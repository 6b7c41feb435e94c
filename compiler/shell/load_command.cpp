// The load command: checks the file name and the application's directories,
// runs the application parser (or, in continuous-only mode, the statement
// list of the behaviour pass), then gathers the components' continuous
// lists. A model is loaded once per program run: a second load is refused
// before anything is cleared, and one after a load refused once its model
// was read is a new run of the program, since that model's records stay in
// the globals.
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Comp.h"
#include "compiler_macros.h"
#include "def_parsers.h"
#include "def_state.h"
#include "itms.h"
#include "mdl_parser.h"
#include "mdl_scanner.h"
#include "merge_lists.h"
#include "qor_conf.h"
#include "runtime_head.h"
#include "tirva_shell.h"
#include "vk_cgraph.h"
#include "vk_errors.h"
#include "vk_variable.h"
#include "reserved_names.h"

std::string fileIn;
std::string tmpDir;
std::string figDir;
std::string apBinDir;
int loaded = 0;
int compiled = 0;
int executed = 0;

namespace {

// Set once the application parser has run in this program: what it built
// is held by the globals that the next parse would start again from.
bool modelRead = false;

bool isDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folders of the application's directory that load writes into (the
// start-up files) or requires, those missing named in one message. False
// when one is missing.
bool haveFolders() {
  return vkHaveFolders({"tmp/", "bin/", "runtime/"});
}

// The model file opens for reading and is a regular file (not a
// directory or a device, which would read as an empty or endless model).
bool openableModel() {
  struct stat st;
  if (stat(fileIn.c_str(), &st) != 0) {
    std::printf("Can't open file %s: %s\n", fileIn.c_str(), std::strerror(errno));
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    std::printf("Can't open file %s: not a regular file\n", fileIn.c_str());
    return false;
  }
  std::FILE* in = std::fopen(fileIn.c_str(), "r");
  if (in == nullptr) {
    std::printf("Can't open file %s: %s\n", fileIn.c_str(), std::strerror(errno));
    return false;
  }
  std::fclose(in);
  return true;
}

// The load's fresh start: every list that the passes fill, empty.
void clearModel() {
  untemporalListvesk = temporalListvesk = nullptr;
  measureListvesk = displayListvesk = inputListvesk = nullptr;
  influListvesk = nullptr;
  gVarListvesk = nullptr;
  globCListvesk = condCListvesk = nullptr;
  initListvesk = nullptr;
  dictionary = nullptr;
  symCons = nullptr;
  numCstVar = 0;
  loadError = 0;
}

}  // namespace

bool vkHaveFolders(const std::vector<std::string>& folders) {
  std::string missing;
  for (const std::string& d : folders)
    if (!isDirectory(appliPath + d)) missing += " " + appliPath + d;
  if (missing.empty()) return true;
  std::printf("Missing folders:%s (create them beside %s)\n", missing.c_str(), fileIn.c_str());
  return false;
}

void stripNumbers(char* s) {
  if (s == nullptr) return;
  char* p = s;
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
  std::memmove(s, p, std::strlen(p) + 1);
}

int vkLoad(char* rest) {
  // A load refused after its parse leaves that model's records held by the
  // globals: a second parse would meet them again and clearing them would
  // lose them, so the new load starts a new run, as reload does.
  if (!loaded && modelRead) return vkLoadInNewRun(rest != nullptr ? rest : "");
  std::printf("Loading %s\n", rest != nullptr ? rest : "");
  if (loaded) {
    std::printf("Please unload %s first !\n", appliName.c_str());
    return vkFailed(0);
  }
  clearModel();
  if (rest == nullptr || *rest == '\0' || *rest == '\n') {
    std::printf("Missing source file name !\n");
    return vkFailed(0);
  }
  // The first ".mdl" of the name must end it.
  const char* suffix = std::strstr(rest, ".mdl");
  if (suffix == nullptr || suffix[4] != '\0') {
    std::printf("Wrong source file name (should be *.mdl)\n");
    return vkFailed(0);
  }
  // The file name is the last piece of the path; the directory keeps its '/'.
  std::string path = rest;
  std::size_t slash = path.find_last_of('/');
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string base = file.substr(0, file.find('.'));
  std::vector<char> name(base.begin(), base.end());
  name.push_back('\0');
  stripNumbers(name.data());
  // The name becomes C++ names and file names of the generated code.
  if (!isIdentifier(name.data())) {
    std::printf("Wrong application name \"%s\" (should be an identifier)\n", name.data());
    return vkFailed(0);
  }
  std::string taken = applicationNameRefusal(name.data());
  if (!taken.empty()) {
    std::printf("Wrong application name \"%s\" (%s)\n", name.data(), taken.c_str());
    return vkFailed(0);
  }
  fileIn = path;
  appliPath = dir;
  appliName = name.data();
  tmpDir = appliPath + "tmp/";
  figDir = appliPath + "fig/";
  apBinDir = appliPath + "bin/";
  if (!haveFolders()) return vkFailed(0);

  if (conf_get("continuous") == 1) {
    // A statement list declares no variable and names no instance: the
    // behaviour pass would refuse its first influence, and no class, no
    // start-up file and no application could come out of it.
    std::printf("Continuous-only mode can't build an application: load %s without -cont, "
                "with the option continuous 0\n",
                fileIn.c_str());
    loadError = 1;
  } else if (!openableModel()) {
    loadError = 1;
  } else {
    def_discrete = conf_get("discrete") == 1;
    learnCompilerMacros();
    ModelHybridParserin = std::fopen(fileIn.c_str(), "r");
    ModelHybridParserrestart();
    reasoner = new itms();
    modelRead = true;
    int result = parseModelFile(fileIn.c_str());
    std::fclose(ModelHybridParserin);
    ModelHybridParserin = nullptr;
    semFile.clear();
    if (result != 0) loadError = 1;
    if (!loadError) {
      mergeLists();
      buildGlobCOfGv(gVarListvesk);
      buildCondCOfGv(gVarListvesk);
      if (displayListvesk == nullptr) semError(3, 0, 29);
    }
  }
  if (loadError) {
    loaded = 0;
    std::printf("Unable to load \"%s\"\n", fileIn.c_str());
    return vkFailed(loadError);
  }
  loaded = 1;
  compiled = 0;
  std::printf("Application \"%s\" loaded.\n", appliName.c_str());
  return loadError;
}
