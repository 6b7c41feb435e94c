// Files, golden files and the options form used by the optimiser tests.
#include "support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

// Replaces any earlier content. Binary mode keeps "\n" as one byte, and the stream closes on
// return, so the optimiser can read the full text at once.
void writeFile(const std::string& name, const std::string& text) {
  std::ofstream out(name, std::ios::binary);
  out << text;
}

// An absent file gives an empty string and no failure, so a caller that needs the file must check
// for some of its content.
std::string readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string golden(const std::string& name) {
  std::string path = std::string(NELDER_GOLDEN_DIR) + "/" + name;
  std::ifstream in(path, std::ios::binary);
  // A missing file is reported but does not stop the test, which then compares with an empty
  // string.
  EXPECT_TRUE(in.good()) << "missing golden file " << path;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string optionsText(const std::map<int, std::string>& lines) {
  // The optimiser finds values by line position, so adding or removing a line here moves every
  // later value and breaks the line numbers used in the tests.
  static const std::vector<std::string> form = {
      "##############################################",
      "#   Options de l'optimiseur du simplexe",
      "##############################################",
      "#",
      "#   Trace de chaque optimisation",
      "#",
      "0             trace (1: oui, 0: non)",
      "0             trace dans un fichier (1) ou a l'ecran (0)",
      "nelder.out    fichier de trace",
      "#",
      "#   Rapport de l'optimisation multiple",
      "#",
      "1             rapport (1: oui, 0: non)",
      "0             rapport dans un fichier (1) ou a l'ecran (0)",
      "nelder.opt    fichier du rapport",
      "#",
      "#   Statistiques de l'optimisation multiple",
      "#",
      "1             statistiques (1: oui, 0: non)",
      "0             statistiques dans un fichier (1) ou a l'ecran (0)",
      "nelder.stat   fichier des statistiques",
      "#",
      "#   Coefficients du simplexe",
      "#",
      "1.0           reflexion",
      "0.5           contraction",
      "2.0           expansion",
      "2.0           reduction",
      "#",
      "#   Simplexe initial: 1 regulier, 2 axes, 3 aleatoire, 4 autour du depart",
      "#",
      "1             type",
      "0.1           pas",
      "#",
      "#   Pivot: 1 centre, 2 centre pondere, 3 meilleur sommet",
      "#",
      "1             type",
      "#",
      "#   Arret: 1 ecart type des couts, 2 couts, 3 points",
      "#",
      "1             type",
      "1e-6          tolerance sur le cout",
      "1e-6          tolerance sur les points",
      "1000          evaluations par parametre",
  };
  std::string text;
  for (int k = 1; k <= static_cast<int>(form.size()); ++k) {
    // The lookup goes by key, so an empty replacement still counts and leaves an empty line. Keys
    // outside 1 to 44 are never looked up and have no effect.
    auto it = lines.find(k);
    text += (it != lines.end() ? it->second : form[k - 1]) + "\n";
  }
  return text;
}
