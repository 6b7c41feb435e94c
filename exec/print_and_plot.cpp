// Inspection commands: print shows one part of the discrete model or of the
// continuous record (the head trajectory's while a run is initialised, each
// part's in turn for an application of parts, else the template; before
// init, the displays of an application of parts in the display file's
// order, part by part; once initialised, its inputs and measures in their
// data files' order), and
// gnuplot starts the plotting program as a child process whose one argument
// is the word as typed: no shell ever reads the word, and the word names a
// regular file of the application's folder (no '/', no "..", not an option
// of the plotting program, not a folder). When the session's
// commands do not come from a terminal the plotting program reads nothing
// of them: it needs its command file, and its input is /dev/null. A print
// without its argument or with none of the keys, a refused word and a
// plotting program that fails, fail the session; a word that print or
// gnuplot does not take is reported, and the command goes on without it.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "Scheduler.h"
#include "hybTrajectory.h"
#include "tirva_parts.h"
#include "vk_exec.h"
#include "vk_print.h"

namespace {

// The number of words up to the first that holds key, that one included:
// the words print takes (after co, the component's name too).
size_t wordsThrough(const std::vector<std::string>& w, const char* key) {
  for (size_t i = 0; i < w.size(); ++i)
    if (w[i].find(key) != std::string::npos) return i + 1;
  return w.size();
}

// A listing of the continuous record: heading, then the printer.
typedef void (*RecordPrinter)(FILE*, s_runtime*);

struct RecordKey {
  const char* key;
  const char* heading;
  const char* none;  // heading instead when the record has nothing of the kind (null: always heading)
  RecordPrinter printer;
};

bool hasNone(const std::string& key, s_runtime* rt) {
  if (key == "inp") return rt->nin == 0;
  if (key == "mea") return rt->nmes == 0;
  if (key == "ini") return rt->nit == 0;
  return false;
}

void printRecord(const RecordKey& k, s_runtime* rt) {
  if (rt == nullptr) {
    std::fprintf(stderr, "No continuous part in this model.\n");
    return;
  }
  if (k.none != nullptr && hasNone(k.key, rt)) {
    std::fprintf(stderr, "%s", k.none);
    return;
  }
  std::fprintf(stderr, "%s", k.heading);
  k.printer(stderr, rt);
}

void printRecord(const RecordKey& k, const std::vector<s_runtime*>& rts) {
  for (s_runtime* rt : rts) printRecord(k, rt);
}

// The displays of an application of parts before init, under one heading:
// every part's in turn, from each part's template, as the display file
// holds them (the application's record lists them in another order).
void printPartDisplays(const RecordKey& k) {
  std::fprintf(stderr, "%s", k.heading);
  for (HybridPart* p : *hybrid_parts) k.printer(stderr, p->rt);
}

// The inputs or measures of an application of parts once initialised,
// under one heading in the order of their data file's columns (the order
// the application's record lists them), each with its value in the head
// record of its part.
void printPartColumns(const RecordKey& k) {
  const bool inputs = k.printer == vk_printInputs;
  const long n = tirva_rt == nullptr ? 0 : inputs ? tirva_rt->nin : tirva_rt->nmes;
  std::vector<s_Variable*> columns(static_cast<size_t>(n > 0 ? n : 0), nullptr);
  for (HybridPart* p : *hybrid_parts) {
    if (p->head == nullptr || p->head->rt == nullptr) continue;
    const std::vector<long>& at = inputs ? p->in : p->mes;
    variable* vars = inputs ? p->head->rt->in : p->head->rt->mes;
    for (size_t i = 0; vars != nullptr && i < at.size(); ++i)
      if (at[i] >= 0 && at[i] < n) columns[static_cast<size_t>(at[i])] = vars[i];
  }
  if (n <= 0) {
    std::fprintf(stderr, "%s", k.none);
    return;
  }
  std::fprintf(stderr, "%s", k.heading);
  for (s_Variable* v : columns)
    if (v != nullptr) vk_printVarValue(stderr, v);
}

void printGlobals(FILE* f, s_runtime* rt) {
  vk_printGlobVs(f, rt);
  std::fprintf(f, "Global constraints:\n");
  vk_printGlobCs(f, rt);
}

}  // namespace

int vkPrint(char* rest) {
  if (rest == nullptr) {
    std::fprintf(stderr, "Missing argument for print.\n");
    return vkCommandFailed(0);
  }
  std::string arg(rest);
  const std::vector<std::string> w = vkWords(rest);
  // The words up to the key's own are the listing's; those after it are
  // reported.
  size_t taken = w.size();
  auto has = [&](const char* key) {
    if (arg.find(key) == std::string::npos) return false;
    taken = wordsThrough(w, key);
    return true;
  };
  auto listed = [&]() {
    // After the listing, wherever it went.
    std::fflush(stdout);
    std::cout.flush();
    vkReportLeftOver(w, taken);
    return 0;
  };
  std::vector<s_runtime*> rt;
  if (tirva_partsInited()) {
    for (HybridPart* p : *hybrid_parts)
      if (p->head != nullptr) rt.push_back(p->head->rt);
  } else {
    rt.push_back(hybNT != nullptr && hybNT->rt != nullptr ? hybNT->rt : tirva_rt);
  }

  static const RecordKey dic = {"dic", "Dictionary:\n", nullptr, vk_printDic};
  static const RecordKey cond = {"cond", "Conditions:\n", nullptr, vk_printConds};
  static const RecordKey before[] = {dic, cond};
  for (const RecordKey& k : before)
    if (has(k.key)) {
      printRecord(k, rt);
      return listed();
    }
  if (has("co")) {
    if (taken < w.size())
      sMM->showComp(w[taken++].c_str());
    else
      sMM->showComps();
    return listed();
  }
  if (has("toms")) {
    sMM->showAtoms();
    return listed();
  }
  static const RecordKey after[] = {
      {"spa", "Current space:\n", nullptr, vk_printSpace},
      {"inp", "Inputs:\n", "No inputs.\n", vk_printInputs},
      {"dis", "Displays:\n", nullptr, vk_printDisplays},
      {"mea", "Measure:\n", "No measure variables.\n", vk_printMeasures},
      {"inf", "Influences:\n", nullptr, vk_printRules},
      {"gra", "Causal graph:\n", nullptr, vk_printCGraph},
      {"upd", "Updating sequence: ", nullptr, vk_printUpdateListvesk},
      {"glo", "Global constraints variables:\n", nullptr, printGlobals},
  };
  for (const RecordKey& k : after)
    if (has(k.key)) {
      if (k.printer == vk_printDisplays && hybrid_parts != nullptr && !tirva_partsInited())
        printPartDisplays(k);
      else if ((k.printer == vk_printInputs || k.printer == vk_printMeasures) && tirva_partsInited())
        printPartColumns(k);
      else
        printRecord(k, rt);
      return listed();
    }
  if (has("cla")) {
    sMM->showClauses();
    return listed();
  }
  static const RecordKey ini = {"ini", "Initializations:\n", "No initializations.\n", vk_printInits};
  if (has(ini.key)) {
    printRecord(ini, rt);
    return listed();
  }
  std::fprintf(stderr, "Can't print %s\n", rest);
  return vkCommandFailed(0);
}

namespace {

// Runs program (looked up in PATH) with args and waits for it, as system(3)
// would: the shell's interrupt and quit keys reach the child, not us.
// Returns whether it started and exited with status 0; a program that
// cannot be started says why on standard error.
bool runChild(const char* program, const std::vector<std::string>& args, bool noInput) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(stdout);
  std::fflush(stderr);
  struct sigaction ignore {}, oldInt {}, oldQuit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  pid_t pid = fork();
  if (pid == 0) {
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    if (noInput) {
      int null = open("/dev/null", O_RDONLY);
      if (null >= 0 && null != STDIN_FILENO) {
        dup2(null, STDIN_FILENO);
        close(null);
      }
    }
    execvp(program, argv.data());
    std::fprintf(stderr, "%s: %s\n", program, std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  bool waited = false;
  if (pid < 0) std::fprintf(stderr, "%s: %s\n", program, std::strerror(errno));
  if (pid > 0) {
    while (!(waited = waitpid(pid, &status, 0) == pid) && errno == EINTR) {
    }
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  return waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int vkGnup(char* rest) {
  std::vector<std::string> args;
  const std::vector<std::string> w = vkWords(rest);
  if (!w.empty()) args.push_back(w[0]);
  if (!args.empty() && !vkDataFileWord(stderr, "Gnuplot command", "the application's folder", args[0].c_str()))
    return vkCommandFailed(0);
  struct stat st;
  if (!args.empty() && (args[0][0] == '-' || stat(args[0].c_str(), &st) != 0 || !S_ISREG(st.st_mode))) {
    std::fprintf(stderr, "Gnuplot command file %s refused: it is no file of the application's folder !\n",
                 args[0].c_str());
    return vkCommandFailed(0);
  }
  vkReportLeftOver(w, 1);
  bool typed = isatty(STDIN_FILENO) != 0;
  if (args.empty() && !typed) {
    std::fprintf(stderr,
                 "gnuplot needs its command file when the commands are not typed at a terminal: the plotting "
                 "program would read the session's next lines !\n");
    return vkCommandFailed(0);
  }
  if (!runChild("gnuplot", args, !typed)) {
    std::fprintf(stderr, "Gnuplot failed");
    return vkCommandFailed(0);
  }
  return 1;
}
