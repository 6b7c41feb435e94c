// The print command: the first key that the argument contains chooses a
// listing of the loaded model; the listings of the causal graph, the
// propositions and the updating sequence need a compiled one.
#include <cstdio>
#include <string>
#include <vector>

#include "registry_listing.h"
#include "session_words.h"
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

// The number of words up to the first that holds key, that one included.
std::size_t wordsThrough(const std::vector<std::string>& words, const char* key) {
  for (std::size_t i = 0; i < words.size(); ++i)
    if (words[i].find(key) != std::string::npos) return i + 1;
  return words.size();
}

// "co": the word after the word that holds "co" names a component. Sets
// taken to the number of words the listing used; false when no component
// has that name.
bool printComponents(const std::vector<std::string>& words, std::size_t* taken) {
  std::size_t key = wordsThrough(words, "co");
  *taken = key;
  if (key >= words.size()) {
    printComps();
    return true;
  }
  *taken = key + 1;
  return printComp(words[key].c_str());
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
  const std::vector<std::string> words = sessionWords(rest);
  // The words up to the key's own; "co" may take a component's name too.
  std::size_t taken = words.size();
  auto has = [&](const char* key) {
    if (arg.find(key) == std::string::npos) return false;
    taken = wordsThrough(words, key);
    return true;
  };
  if (has("dic")) {
    printDic();
  } else if (has("inf")) {
    printRules();
  } else if (has("cond")) {
    printConditions();
  } else if (has("co")) {
    if (!printComponents(words, &taken)) return vkFailed(0);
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
    return vkFailed(0);
  }
  reportLeftOver(words, taken);
  std::fflush(stdout);
  return 0;
}
