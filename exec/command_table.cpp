// The executive's command tables: the commands of the "e> " prompt and
// those of the debug mode, which reads lines (they enter the history),
// lists its commands on help and leaves on exit or x, or at the end of the
// input.
#include "vk_exec.h"

vkCom cde[] = {
    {"quit", vkQuit, "Quit exec"},
    {"q", vkQuit, "Shortcut to quit"},
    {"help", vkHelp, "Get Help"},
    {"#", vkComment, "Comment line"},
    {"detect", vkDetect, "Prediction and default detection"},
    {"gnuplot", vkGnup, "Display results"},
    {"gp", vkGnup, "Shortcut to gnuplot"},
    {"init", vkInit, "Run initializations"},
    {"print", vkPrint, "Print data structures"},
    {"p", vkPrint, "Shortcut to print"},
    {"simul", vkSimul, "Simulation"},
    {"disc", vkDisc, "Run discrete only models"},
    {"system", vkSystem, "Issue a shell command"},
    {"debug", vkDebug, "Debug mode"},
    {nullptr, nullptr, nullptr},
};

vkCom dde[] = {
    {"exit", deExit, "Return to normal mode"},
    {"x", deExit, "Shortcut to exit"},
    {"help", deHelp, "Get Help"},
    {"print", dePrint, "Print data structures"},
    {"p", dePrint, "Shortcut to print"},
    {nullptr, nullptr, nullptr},
};

int deExit(char*) { return 1; }
int dePrint(char*) { return 1; }

// help lists the debug mode's own commands, exit and x among them, the
// way back to the "e> " prompt.
int deHelp(char* rest) {
  const vkShellConf shell = vkShell;
  vkShell.commands = dde;
  vkShell.words = nullptr;
  vkHelp(rest);
  vkShell = shell;
  return 1;
}

int vkDebug(char* rest) {
  vkReportLeftOver(vkWords(rest), 0);
  for (;;) {
    char* line = do_gets("debug>");
    if (line == nullptr) return 1;
    stripWhite(line);
    if (*line == '\0') continue;
    char* rest = nullptr;
    vkCom* c = whichCom(dde, vkSplitCommand(line, &rest));
    if (c == nullptr) continue;
    if (c->func == deExit) return 1;
    c->func(rest);
  }
}
