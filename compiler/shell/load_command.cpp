// The load command: checks the file name and the application's directories,
// runs the application parser (or, in continuous-only mode, the statement
// list of the behaviour pass), then gathers the components' continuous
// lists. A model is loaded once per program run: a second load is refused
// before anything is cleared.
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "Comp.h"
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

std::string fileIn;
std::string tmpDir;
std::string figDir;
std::string apBinDir;
int loaded = 0;
int compiled = 0;
int executed = 0;

namespace {

bool isDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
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

void stripNumbers(char* s) {
  if (s == nullptr) return;
  char* p = s;
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
  std::memmove(s, p, std::strlen(p) + 1);
}

int vkLoad(char* rest) {
  std::printf("Loading %s\n", rest != nullptr ? rest : "");
  if (loaded) {
    std::printf("Please unload %s first !\n", appliName.c_str());
    return 0;
  }
  clearModel();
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
    return 0;
  }
  fileIn = path;
  appliPath = dir;
  appliName = name.data();
  tmpDir = appliPath + "tmp/";
  figDir = appliPath + "fig/";
  if (!isDirectory(tmpDir)) {
    std::printf("No tmp directory. Shouldn't you run tirvamkdirs ?\n");
    return 0;
  }
  apBinDir = appliPath + "bin/";
  if (!isDirectory(apBinDir)) {
    std::printf("No bin directory. Shouldn't you run veskmkdirs ?\n");
    return 0;
  }

  std::FILE* in = std::fopen(fileIn.c_str(), "r");
  if (in == nullptr) {
    std::printf("Can't open file %s\n", fileIn.c_str());
    loadError = 1;
  } else {
    std::fclose(in);
    int result;
    def_discrete = conf_get("discrete") == 1;
    if (conf_get("continuous") != 1) {
      ModelHybridParserin = std::fopen(fileIn.c_str(), "r");
      ModelHybridParserrestart();
      reasoner = new itms();
      result = parseModelFile(fileIn.c_str());
      std::fclose(ModelHybridParserin);
      ModelHybridParserin = nullptr;
    } else {
      // The whole file is one statement list of a component named after
      // the application.
      Comp* whole = new Comp(appliName);
      whole->type = appliName;
      whole->var_name = appliName;
      result = parseContFile(fileIn.c_str(), whole);
    }
    if (result != 0) loadError = 1;
    mergeLists();
    buildGlobCOfGv(gVarListvesk);
    buildCondCOfGv(gVarListvesk);
    if (!loadError && displayListvesk == nullptr) semError(3, 0, 29);
  }
  if (loadError) {
    loaded = 0;
    std::printf("Unable to load \"%s\"\n", fileIn.c_str());
  } else {
    loaded = 1;
    compiled = 0;
    std::printf("Application \"%s\" loaded.\n", appliName.c_str());
  }
  return loadError;
}
