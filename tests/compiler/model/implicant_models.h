// Small models for the prime-implicant search, as definition files: a valve,
// a pump imported by a tank, a target that the clauses force and the example
// with an exogenous command, each with the implicant table worked out by
// hand from its constraints. A renaming gives the same model under other
// names (instances, variables, values), and the same table renamed.
#pragma once

#include <map>
#include <string>
#include <vector>

struct ImplicantModel {
  std::string appli;                          // the application's name
  std::map<std::string, std::string> files;   // file name to text: the .mdl and its .def files
  // Type and instance of each declaration, in order, and the arguments of
  // each binding, in order (the instance first).
  std::vector<std::pair<std::string, std::string>> declarations;
  std::vector<std::vector<std::string>> bindings;
  std::vector<std::string> table;             // the ".pi" lines, worked out by hand
};

// Mode ok/stuck, exogenous command cmd open/close, dependent flow:
// ok & open => hi, ok & close => lo, stuck => lo.
ImplicantModel valveModel();
// A pump (mode ok/dead, exogenous command cmd start/stop, observed running,
// dependent flow) imported by a tank (mode ok/leak, command drain shut/open,
// observed level rising/steady/falling).
ImplicantModel pumpTankModel();

// A dependent x (a, b) that both values of a mode m make a: the clauses
// alone make x=a true, so the empty set is its prime implicant and no set of
// candidates is one; x=b is never true.
ImplicantModel forcedModel();
// The example's thermostat and room, read from the example's directory,
// with the room's command made exogenous: nothing constrains it.
ImplicantModel exoExampleModel(const std::string& exampleDir);

// A model given by its files alone (no table): its declarations and
// bindings are read from the application file <appli>.mdl, as the
// application parser reads them (comments left out, blanks within a
// statement skipped).
ImplicantModel modelOfFiles(const std::string& appli, const std::map<std::string, std::string>& files);

// The model with every name of the map replaced by its image, as whole
// words, in its files, declarations, bindings and table.
ImplicantModel renamed(const ImplicantModel& m, const std::map<std::string, std::string>& names);
