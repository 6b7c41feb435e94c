// The print command: the first key that the argument contains chooses a
// listing of the loaded model; the listings of the causal graph, the
// propositions and the updating sequence need a compiled one.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "registry_listing.h"
#include "shell_state.h"
#include "tirva_shell.h"
#include "vk_listings.h"
#include "vk_record_print.h"
#include "vk_variable.h"

namespace {

bool needsCompiled() {
  if (compiled) return false;
  std::printf("Please compile application first !\n");
  return true;
}

// "co": the word after the word that holds "co" names a component.
void printComponents(const std::string& arg) {
  std::istringstream in(arg);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i].find("co") == std::string::npos) continue;
    if (i + 1 < words.size())
      printComp(words[i + 1].c_str());
    else
      printComps();
    return;
  }
  printComps();
}

}  // namespace

int vkPrint(char* rest) {
  if (!loaded) {
    std::printf("Please load application first !\n");
    return vkFailed(0);
  }
  if (rest == nullptr || *rest == '\0') {
    std::printf("Missing argument for print.\n");
    return vkFailed(0);
  }
  std::string arg = rest;
  auto has = [&arg](const char* key) { return arg.find(key) != std::string::npos; };
  if (has("dic")) {
    printDic();
  } else if (has("inf")) {
    printRules();
  } else if (has("cond")) {
    printConditions();
  } else if (has("co")) {
    printComponents(arg);
  } else if (has("toms")) {
    if (needsCompiled()) return vkFailed(0);
    std::printf("Boolean propositions:\n");
    printAtoms();
  } else if (has("gra")) {
    if (needsCompiled()) return vkFailed(0);
    std::printf("Causal graph:\n");
    printCGraph(dictionary);
  } else if (has("upd")) {
    if (needsCompiled()) return vkFailed(0);
    std::printf("Updating sequence:");
    if (temporalListvesk != nullptr) {
      std::printf("\n Temporal listvesk: ");
      printUpdateListvesk(stdout, temporalListvesk);
    }
    if (untemporalListvesk != nullptr) {
      std::printf("\n Untemporal listvesk: ");
      printUpdateListvesk(stdout, untemporalListvesk);
    }
    std::printf("\n");
  } else if (has("glo")) {
    printGlobCs();
  } else if (has("cdc")) {
    printCondCs();
  } else if (has("ini")) {
    if (initListvesk != nullptr) {
      std::printf("Initializations:\n");
      printInitListvesk(stdout, initListvesk);
    } else {
      std::printf("No initializations.\n");
    }
  } else if (has("allvar")) {
    printAllVars();
  } else {
    std::printf("Can't print %s\n", rest);
    vkFailed(0);
  }
  std::fflush(stdout);
  return 0;
}
