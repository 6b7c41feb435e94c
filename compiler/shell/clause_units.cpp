// The grouping units of the clause files: unit k includes the clause files
// k * kClauseFilesPerUnit onwards, each once, so that every clause file is
// compiled in exactly one unit.
#include "clause_units.h"

#include <cstdio>

#include "gen_state.h"
#include "runtime_head.h"
#include "shell_state.h"
#include "tirva_own_files.h"
#include "tirva_shell.h"

const size_t kClauseFilesPerUnit = 16;

bool withClauseFiles() { return genClauseCount > kClausesInRuntimeFile && cl_files != nullptr; }

std::vector<std::string> clauseUnits() {
  std::vector<std::string> units;
  if (!withClauseFiles()) return units;
  for (size_t k = 0; k * kClauseFilesPerUnit < cl_files->size(); ++k)
    units.push_back("runtime/" + appliName + "_cl" + std::to_string(k));
  return units;
}

bool writeClauseUnits() {
  std::vector<std::string> units = clauseUnits();
  for (size_t k = 0; k < units.size(); ++k) {
    std::string text;
    for (size_t i = k * kClauseFilesPerUnit; i < cl_files->size() && i < (k + 1) * kClauseFilesPerUnit; ++i) {
      const std::string& f = (*cl_files)[i];
      // The unit lies beside the clause files.
      text += "#include \"" + f.substr(f.rfind('/') + 1) + ".cpp\"\n";
    }
    std::string path = appliPath + units[k] + ".cpp";
    std::string why;
    if (!tirva_writeOwnFile(path, text, why)) {
      std::printf("[Error]: Can't write %s: %s\n", path.c_str(), why.c_str());
      return false;
    }
  }
  return true;
}
