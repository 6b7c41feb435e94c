// Forced simulations of random fault models, many to a process.
#include "forced_simulations.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "output_text.h"
#include "run_program.h"

namespace {

// The stream's default format drops trailing zeros, so 16 steps of 0.5 give "8" and a single one
// gives "0.5".
std::string timeWord(double t) {
  std::ostringstream w;
  w << t;
  return w.str();
}

}  // namespace

std::string inputsBreaking(const std::vector<RandomModel>& parts, const std::vector<std::string>& inputs,
                           const std::vector<std::string>& broken, int at) {
  std::vector<std::vector<std::string>> values(parts.size());  // per part, its lines' first values
  for (size_t p = 0; p < parts.size(); ++p) {
    std::istringstream lines(parts[p].inputLines);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream first(line);
      std::string u;
      first >> u;
      values[p].push_back(u);
    }
  }
  // For each input column, the index of the part whose data feeds it, found by the instance name
  // before the first dot. The search stops at the last part without testing it, so a name that no
  // part shows falls to that one.
  std::vector<size_t> partOf;
  for (const std::string& name : inputs) {
    const std::string instance = name.substr(0, name.find('.'));
    size_t p = 0;
    while (p + 1 < parts.size() && std::find(parts[p].shownInstances.begin(), parts[p].shownInstances.end(),
                                             instance) == parts[p].shownInstances.end())
      ++p;
    partOf.push_back(p);
  }
  std::ostringstream out;
  // The first part sets the number of lines; without parts the text is empty and partOf is never
  // read.
  for (size_t k = 0; !values.empty() && k < values[0].size(); ++k) {
    for (size_t c = 0; c < inputs.size(); ++c) {
      const std::string& name = inputs[c];
      const bool fz = name.size() > 3 && name.compare(name.size() - 3, 3, ".fz") == 0;
      // A part with fewer lines than the first borrows the first part's value for the lines it
      // lacks.
      const std::string& u = k < values[partOf[c]].size() ? values[partOf[c]][k] : values[0][k];
      const bool breaks = fz && at >= 0 && static_cast<int>(k) >= at &&
                          std::find(broken.begin(), broken.end(), name.substr(0, name.size() - 3)) != broken.end();
      out << (!fz ? u : breaks ? "1" : "0") << " ";
    }
    out << "\n";
  }
  return out.str();
}

std::vector<Rows> simulateEach(const std::vector<Simulation>& sims, int steps, double timeStep,
                               const std::string& measures, std::string* why) {
  // `why` must point to a string; it stays empty on success, and also for an empty list, which
  // starts no process.
  why->clear();
  if (sims.empty()) return {};
  // One scenario is enough to give every simulation a scenario file, an empty one included, so
  // that none runs on the commands copied for the simulation before it.
  const bool scenarios = std::any_of(sims.begin(), sims.end(), [](const Simulation& s) { return !s.scenario.empty(); });
  // Each simulation's files are copied in place of the ones the process
  // was started with before its init, its display file out after its run.
  std::string script;
  for (size_t k = 0; k < sims.size(); ++k) {
    const std::string n = std::to_string(k);
    // A display file left by an earlier call would otherwise pass for this run's if the copy out
    // failed.
    std::filesystem::remove("disp/sim" + n + ".dsp");
    writeFile("inp/sim" + n + ".dat", sims[k].inputs);
    std::string copy = "system cp inp/sim" + n + ".dat inp/sim.dat";
    if (scenarios) {
      writeFile("inp/sim" + n + ".scn", sims[k].scenario);
      copy += " && cp inp/sim" + n + ".scn inp/sim.scn";
    }
    // The question a model whose guards read unmeasured values asks
    // before a simulation takes "y"; without it the line is a comment.
    script += copy + "\ninit\nsimul " + timeWord(steps * timeStep) + "\n# y\nsystem cp disp/sim.dsp disp/sim" + n +
              ".dsp\n";
  }
  writeFile("inp/sim.dat", sims.front().inputs);
  std::vector<std::string> args = {"sim.dat", measures, "sim.dsp"};
  if (scenarios) {
    writeFile("inp/sim.scn", sims.front().scenario);
    args.push_back("sim.scn");
  }
  const ProgramRun run = runMerged("bin/rnd_xe", args, script + "quit\n");
  if (run.status != 0) {
    *why = "simulations ended with status " + std::to_string(run.status) + ":\n" + tail(run.out);
    return {};
  }
  std::vector<Rows> rows;
  for (size_t k = 0; k < sims.size(); ++k) {
    rows.push_back(numberRows(readFile("disp/sim" + std::to_string(k) + ".dsp")));
    // Step 0 has a row too, so 16 steps need 17. One simulation with another count discards the
    // rows already read, which keeps a returned list matched index for index with `sims`.
    if (rows.back().size() != static_cast<size_t>(steps) + 1) {
      *why = "simulation " + std::to_string(k) + " wrote " + std::to_string(rows.back().size()) + " rows for " +
             std::to_string(steps + 1) + ":\n" + tail(run.out);
      return {};
    }
  }
  return rows;
}
