// A one-component plant for the implicant search and its engine, compiled
// by the reasoner: mode M (ok, bad, unknown; "bad" reached by a "Fail"
// transition guarded by D=lo), command K (on, off), condition X (x1, x2) and
// dependent D (hi, lo), with the constraints (M=ok and K=on) => D=hi and
// M=bad => D=hi. Starting values ok, off, x1, lo. So D=hi has the prime
// implicants {M=bad} and {K=on, M=ok}.
#pragma once

#include <string>
#include <vector>

#include "Atom.h"
#include "Comp.h"
#include "itms.h"

// Like the compiler's, never destroyed: its destructor would free the
// fixture's components.
itms& theReasoner();

struct PlantModel {
  Comp* comp;  // type "plant", display name "plant", instance P1
  std::vector<Atom*> atoms;

  // Builds, registers and compiles the plant; `comps` lists its instance.
  PlantModel();
  // Empties the registry and `comps`, and frees the plant.
  ~PlantModel();
  PlantModel(const PlantModel&) = delete;
  PlantModel& operator=(const PlantModel&) = delete;

  // The atom "P1.<short>", e.g. at("M=ok").
  Atom* at(const std::string& shortId) const;
};
