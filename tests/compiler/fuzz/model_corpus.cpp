// The fuzzer's models, read once at the start of a campaign.
#include "model_corpus.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "implicant_models.h"
#include "random_models.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps every byte as it stands in the file. A file that cannot be opened gives an
// empty string, not an error.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every .mdl file of a folder with every .def file beside it (a folder of
// two applications gives two models that carry each other's definitions).
void addFolder(std::vector<ModelFiles>& out, const fs::path& dir) {
  // The folder is read in full before any model is made, because a directory iterator promises no
  // order and a .def file may come after the .mdl file that needs it.
  std::map<std::string, std::string> defs;
  std::vector<fs::path> mdls;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() == ".def") defs[e.path().filename().string()] = slurp(e.path());
    if (e.path().extension() == ".mdl") mdls.push_back(e.path());
  }
  for (const fs::path& m : mdls) {
    // Each model gets its own copy of the definitions, so damage to one model leaves the others
    // alone. A folder without a .mdl file adds nothing.
    ModelFiles f{dir.filename().string() + "/" + m.filename().string(), m.stem().string(), defs};
    f.files[m.filename().string()] = slurp(m);
    out.push_back(f);
  }
}

// A folder of definitions only, with its application file.
void addDefinitions(std::vector<ModelFiles>& out, const fs::path& dir, const std::string& appli,
                    const std::string& mdl) {
  ModelFiles f{dir.filename().string() + "/" + appli + ".mdl", appli, {}};
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".def") f.files[e.path().filename().string()] = slurp(e.path());
  // The key must be the application's name with .mdl, since the fuzzer builds that same name to
  // find the file to damage and to compile.
  f.files[appli + ".mdl"] = mdl;
  out.push_back(f);
}

}  // namespace

// The fuzzer draws a model by its index here, so adding, removing or reordering entries changes
// which model a seed replays. A folder that does not exist makes the directory iterator throw.
std::vector<ModelFiles> modelCorpus(const std::string& exampleDir, const std::string& modelsDir) {
  std::vector<ModelFiles> out;
  addFolder(out, exampleDir);
  for (const char* folder : {"tank", "valve", "band", "level", "mapping", "chain", "pumps", "relay", "twin",
                             "plant", "longwin", "motors", "dynamics"})
    addFolder(out, fs::path(modelsDir) / folder);
  // Two of each type, the pumps sharing their panels' commands.
  addDefinitions(out, fs::path(modelsDir) / "family", "family",
                 "uses panel, pump, tank, gauge;\n<panel> K1;\n<panel> K2;\n<pump> P1;\n<pump> P2;\n"
                 "<tank> T1;\n<tank> T2;\n<gauge> G1;\n<gauge> G2;\nK1(panel1, NULL, NULL);\n"
                 "K2(panel2, NULL, NULL);\nP1(pump1, K1.cmdout, NULL, T1);\nP2(pump2, K1.cmdout, NULL, T2);\n"
                 "T1(tank1, NULL, NULL, P1);\nT2(tank2, NULL, NULL, P2);\nG1(meter1, NULL, NULL, T1);\n"
                 "G2(meter2, NULL, NULL, T2);\n");
  addDefinitions(out, fs::path(modelsDir) / "copies", "copies",
                 "uses tank, pump;\n<tank> T1;\n<pump> P1;\n<tank> T2;\n<pump> P2;\n"
                 "T1(tank1, NULL, NULL, P1);\nP1(pump1, NULL, NULL, T1);\n"
                 "T2(tank2, NULL, NULL, P2);\nP2(pump2, NULL, NULL, T2);\n");
  for (const ImplicantModel& m : {valveModel(), pumpTankModel(), forcedModel()})
    out.push_back({"implicant models/" + m.appli, m.appli, m.files});
  return out;
}

// The label must begin with "random": the fuzzer tests those six letters to keep such models on
// the plain installation.
ModelFiles randomCorpusModel(unsigned seed) {
  RandomModel r = randomModel(seed, 5);
  ModelFiles f{"random model " + std::to_string(seed), "rnd", r.defs};
  f.files["rnd.mdl"] = r.mdl;
  return f;
}
