// compile [time step]: turns the loaded model into code (clauses, causal
// graph, one class per component type, the runtime file's tail, the units
// that group the clause files), compiles
// the classes side by side as child processes into lib<appli>.a and writes
// the build script. One compile per load: a second would append a second tail.
#include "compile_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Comp.h"
#include "DataManager.h"
#include "build_commands.h"
#include "clause_units.h"
#include "comp_relations.h"
#include "gen_state.h"
#include "implicant_search.h"
#include "itms.h"
#include "qor_conf.h"
#include "runtime_head.h"
#include "session_words.h"
#include "shell_state.h"
#include "tirva_own_files.h"
#include "tirva_shell.h"
#include "vk_cgraph.h"
#include "vk_errors.h"
#include "vk_influences.h"

namespace {

bool compileRan = false;

// The start-up file and its header still hold the head that load wrote: the
// tail appended to a file without it would be no start-up file. Each is
// read only as the file load made: a link or anything but that file now
// standing at its name is refused with the reason.
bool runtimeHeadWritten() {
  const std::string source = runtimeSourcePath();
  const std::string head = "#include \"" + appliName + "_rt.h\"\n";
  for (const std::string& path : {source, runtimeHeaderPath()}) {
    std::string start;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0) {
      std::string why;
      int fd = tirva_reopenOwnFile(path, O_RDONLY, why);
      if (fd < 0) {
        std::printf("[Error]: the runtime file %s can't be read: %s: reload first.\n", path.c_str(), why.c_str());
        return false;
      }
      char buf[256];
      ssize_t n = read(fd, buf, sizeof buf);
      if (n > 0) start.assign(buf, static_cast<size_t>(n));
      close(fd);
    }
    bool ok = path == source ? start.compare(0, head.size(), head) == 0 : !start.empty();
    if (!ok) {
      std::printf("[Error]: the runtime file %s has not the head that load wrote: reload first.\n",
                  path.c_str());
      return false;
    }
  }
  return true;
}

std::string objectOf(const std::string& type) { return appliPath + type + ".o"; }

}  // namespace


std::vector<std::string> compilerPrefix() {
  std::vector<std::string> p = {"c++"};
  if (qor_code_opti) p.push_back("-O4");
  else if (qor_code_debug) p.push_back("-g");
  p.push_back("-Wno-deprecated");
  return p;
}

std::string vkIncDir() { return veskDir + "/include"; }
std::string behDir() { return veskDir + "/behav"; }
std::string itmsDir() { return veskDir + "/itms"; }
std::string sysDir() { return veskDir + "/system"; }
std::string vkLibDir() { return veskDir + "/lib/" + hostType; }

namespace {

// Whether word is wholly a decimal number: a sign, digits with at most one
// point (at least one digit), an exponent of digits.
bool decimalWord(const std::string& word) {
  size_t i = 0, n = word.size();
  if (i < n && (word[i] == '+' || word[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && std::isdigit(static_cast<unsigned char>(word[i]))) ++i, ++digits;
  if (i < n && word[i] == '.') {
    ++i;
    while (i < n && std::isdigit(static_cast<unsigned char>(word[i]))) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (word[i] == 'e' || word[i] == 'E')) {
    ++i;
    if (i < n && (word[i] == '+' || word[i] == '-')) ++i;
    size_t exponent = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(word[i]))) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  return i == n;
}

}  // namespace

double compileTimeStep(const char* rest) {
  while (rest != nullptr && std::isspace(static_cast<unsigned char>(*rest))) ++rest;
  if (rest == nullptr || *rest == '\0') {
    std::printf("Missing time step parameter: 1 assumed.\n");
    return 1.0;
  }
  const char* end = rest;
  while (*end != '\0' && !std::isspace(static_cast<unsigned char>(*end))) ++end;
  const std::string word(rest, end);
  if (!decimalWord(word)) {
    std::printf("Time step parameter should be a number: \"%s\" refused.\n", word.c_str());
    return 0.0;
  }
  double step = std::strtod(word.c_str(), nullptr);
  if (!std::isfinite(step)) {
    std::printf("Time step parameter should be a finite number: \"%s\" refused.\n", word.c_str());
    return 0.0;
  }
  if (!(step > 0.0)) {
    std::printf("Time step parameter should be positive: \"%s\" refused.\n", word.c_str());
    return 0.0;
  }
  return step;
}

bool compileGenerate(double step) {
  timeStep = step;
  if (reasoner != nullptr) reasoner->clauseCompilation();
  if (pi > 0 && reasoner != nullptr) {
    if (enumAllPI(reasoner, pi, appliName, oco) == 0) return false;
    reasoner->compilePI();
  }
  if (compileCausalGraph(dictionary, timeStep) == 0) return false;
  if (!genHistoriesFit(timeStep)) return false;
  runTDir = appliPath + "runtime";
  // The files load made, appended to: never through a link.
  std::string why;
  runT = tirva_appendOwnFile(runtimeSourcePath(), why);
  runH = runT != nullptr ? tirva_appendOwnFile(runtimeHeaderPath(), why) : nullptr;
  if (runT == nullptr || runH == nullptr) {
    std::printf("[Error]:Can't open the runtime file %s: %s.\n",
                (runT == nullptr ? runtimeSourcePath() : runtimeHeaderPath()).c_str(), why.c_str());
    if (runT != nullptr) std::fclose(runT);
    if (runH != nullptr) std::fclose(runH);
    runT = runH = nullptr;
    return false;
  }
  delete generated_types;
  generated_types = new std::vector<std::string>();
  genResetCompile();
  // The discrete-only tail counts nothing: execute then takes no data file
  // but the scenario.
  numInput = numMeasure = numDisplay = 0;
  numCond = 0;
  numInflu = 0;
  genClauseCount = reasoner != nullptr ? reasoner->clauseCount : 0;
  if (cl_files != nullptr) cl_files->clear();
  bool ok = true;
  for (auto& entry : *DataManager::active_comps) {
    Comp* c = entry.second;
    if (!qorGenerateDef(c)) {
      ok = false;
      break;
    }
    if (!inVector(c->type, generated_types)) generated_types->push_back(c->type);
  }
  if (conf_get("discrete") > 0) geneDiscreteTail();
  else qorGenerateRunT();
  return ok && !genFileFailed && writeClauseUnits();
}

std::vector<std::vector<std::string> > classBuildCommands() {
  std::vector<std::vector<std::string> > out;
  for (const std::string& type : *generated_types) {
    std::vector<std::string> cmd = compilerPrefix();
    cmd.push_back("-I" + vkIncDir());
    cmd.push_back("-I" + behDir());
    cmd.push_back("-c");
    cmd.push_back(appliPath + "C/" + type + ".cpp");
    if (!appliPath.empty()) {
      cmd.push_back("-o");
      cmd.push_back(objectOf(type));
    }
    out.push_back(cmd);
  }
  return out;
}

std::vector<std::string> archiveCommand() {
  std::vector<std::string> cmd = {"ar", "cr", appliPath + "lib" + appliName + ".a"};
  for (const std::string& type : *generated_types) cmd.push_back(objectOf(type));
  return cmd;
}

std::string buildScriptText() {
  std::string prefix = commandText(compilerPrefix()) + " -I";
  std::string inc = vkIncDir() + " -I" + sysDir() + " -I" + itmsDir() + " -I" + behDir();
  std::vector<std::string> units = clauseUnits();
  std::string text;
  for (const std::string& u : units) text += prefix + inc + " -c " + u + ".cpp -o " + u + ".o\n\n";
  text += prefix + inc + " -c " + runtimeSourcePath() + " -o runtime/" + appliName + "_rt.o\n\n";
  text += prefix + vkIncDir() + " -I" + behDir() + " -I" + sysDir() + " -I" + itmsDir() +
          " -I/usr/local/include -L" + vkLibDir() + " -L/usr/local/lib -L. -o " + apBinDir +
          appliName + "_xe runtime/" + appliName + "_rt.o ";
  for (const std::string& u : units) text += u + ".o ";
  // The optimiser's objects come from the installation, wherever the
  // application's directory is.
  text += " -l" + appliName + " -ltirvaexec " + veskDir + "/nelder/nelder.o " + veskDir +
          "/nelder/optim.o -lvkrunt -ltirvasysrt -litmsrt -ltirvabehrt -ltirva -lreadline -ltermcap";
  return "#!/bin/csh\n" + text + "\n";
}

namespace {

// Room for a file that a tool of the build makes at name: a link or a file
// standing there is removed, so the tool makes its file anew and never
// writes through a link; anything else there is refused, with the reason,
// before the tool runs (a tool would wait on a FIFO).
bool roomForBuiltFile(const std::string& name, const char* what) {
  std::string why;
  if (tirva_clearOwnFile(name, why)) return true;
  std::printf("[Error]:Can't make the %s %s: %s.\n", what, name.c_str(), why.c_str());
  return false;
}

}  // namespace

bool buildClassLibrary() {
  for (const std::string& type : *generated_types)
    if (!roomForBuiltFile(objectOf(type), "object")) {
      std::printf("... component %s compilation failed.\n", type.c_str());
      return false;
    }
  std::vector<BuildStep> steps;
  for (const std::vector<std::string>& cmd : classBuildCommands()) steps.push_back({cmd, commandText(cmd)});
  std::vector<StepResult> results = runBuildSteps(steps, buildJobs());
  bool ok = true;
  std::vector<std::string> built;
  for (size_t i = 0; i < results.size(); ++i) {
    const std::string& type = (*generated_types)[i];
    if (results[i] == StepResult::Succeeded) built.push_back(objectOf(type));
    if (results[i] != StepResult::Failed) continue;
    std::printf("... component %s compilation failed.\n", type.c_str());
    ok = false;
  }
  if (ok) {
    if (!roomForBuiltFile(appliPath + "lib" + appliName + ".a", "library") ||
        !runBuildCommand(archiveCommand(), true)) {
      std::printf("... library failed.\n");
      ok = false;
    } else {
      std::printf("            components library completed.\n");
    }
  }
  // Only the objects this compile built are removed.
  for (const std::string& o : built)
    if (std::remove(o.c_str()) != 0) std::printf("... error deleting .o\n");
  return ok;
}

int vkCompile(char* rest) {
  if (!loaded) {
    std::printf("Please load application first !\n");
    return vkFailed(0);
  }
  if (compileRan) {
    std::printf("Application \"%s\" already compiled: reload first.\n", appliName.c_str());
    return vkFailed(0);
  }
  const std::vector<std::string> words = sessionWords(rest);
  double step = compileTimeStep(words.empty() ? nullptr : words[0].c_str());
  if (step == 0.0) return vkFailed(0);
  reportLeftOver(words, 1);
  if (!vkHaveFolders({"C/"}) || !runtimeHeadWritten()) {
    std::printf("Unable to compile \"%s\"\n", fileIn.c_str());
    return vkFailed(0);
  }
  compileRan = true;
  compiled = 0;
  bool ok = compileGenerate(step) && buildClassLibrary();
  if (ok) {
    std::string script = appliPath + appliName + ".build";
    std::string why;
    if (!tirva_writeOwnFile(script, buildScriptText(), why, 0744)) {
      std::printf("[Error]:Can't write the build script %s: %s.\n", script.c_str(), why.c_str());
      ok = false;
    }
  }
  if (!ok || loadError) {
    compiled = 0;
    std::printf("Unable to compile \"%s\"\n", fileIn.c_str());
    vkFailed(0);
  } else {
    compiled = 1;
    executed = 0;
    std::printf("Application \"%s\" compiled.\n", appliName.c_str());
  }
  delete generated_types;
  generated_types = nullptr;
  return 0;
}
