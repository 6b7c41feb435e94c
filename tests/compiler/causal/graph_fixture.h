// Continuous models for the causal-graph tests: a fresh continuous state,
// small models written as influences between named variables, and the
// example's continuous part (room R1 and thermostat T1) built with the
// builders in the order the definition passes use them.
#pragma once

#include <string>
#include <vector>

#include "Comp.h"
#include "DataManager.h"
#include "capture.h"
#include "continuous_fixture.h"
#include "merge_lists.h"
#include "registry_listing.h"
#include "vk_cgraph.h"
#include "vk_listings.h"

// Empties every global the graph reads or builds.
inline void resetContinuousModel() {
  objInit();
  dictionary = nullptr;
  numCstVar = 0;
  inputListvesk = nullptr;
  displayListvesk = nullptr;
  measureListvesk = nullptr;
  influListvesk = nullptr;
  gVarListvesk = nullptr;
  globCListvesk = nullptr;
  condCListvesk = nullptr;
  initListvesk = nullptr;
  temporalListvesk = nullptr;
  untemporalListvesk = nullptr;
  conditions->clear();
  DataManager::active_comps->clear();  // components live until the end, like the compiler's
  numInflu = 0;
  nligne = 7;
}

// One influence of a small model: gain 1, the delay given (a real or a
// range), and for a dynamic influence the response time.
struct InflSpec {
  const char* cause;
  influType kind;
  const char* effect;
  Val delay;
  double tRep;  // dynamic only
};

inline s_influence* addInfluence(const InflSpec& s, const char* rule = nullptr) {
  s_variable* cause = variable(s.cause);
  s_variable* effect = variable(s.effect);
  std::vector<CoefSpec> coefs;
  if (s.kind != INFL_C) {
    coefs.push_back({COEF_GAIN, real(1)});
    coefs.push_back({COEF_DELAY, s.delay});
  }
  if (s.kind == INFL_D) coefs.push_back({COEF_TREP, real(s.tRep)});
  s_influence* infl = buildInfluence(nullptr, s.kind, cause, effect, coefList(coefs));
  if (rule != nullptr) infl->rule = vk_strdup(rule);
  s_listveskInfl* n = vk_new<s_listveskInfl>();
  n->infl = infl;
  influListvesk = catListveskInfl(influListvesk, n);
  return infl;
}

inline void declare(const char* name, interType kind) {
  s_listveskVar* l = appVariable(nullptr, variable(name));
  setListveskFct(l, kind);
  s_listveskVar*& target = kind == INTER_INPUT     ? inputListvesk
                           : kind == INTER_DISPLAY ? displayListvesk
                                                   : measureListvesk;
  target = appVariable(target, l->var);
}

inline std::string sequenceText(s_listveskVar* list) {
  return streamText([list](FILE* f) { printUpdateListvesk(f, list); });
}

// The rules of a node's causes (or effects), in the node's order.
inline std::vector<std::string> rulesOf(s_influence** side, long n) {
  std::vector<std::string> rules;
  for (long i = 0; i < n; ++i) rules.push_back(side[i]->rule != nullptr ? side[i]->rule : "");
  return rules;
}

// The example's continuous part: the room R1 ("room") and the thermostat T1
// ("thermostat"), bound in this order. Each component's rules reach its
// list from the last to the first, as the behaviour pass adds them.
struct ThermModel {
  Comp* room = nullptr;
  Comp* therm = nullptr;

  static s_listveskInfl* rule(Comp* c, const char* name, influType kind, const char* cause,
                              const char* effect, const std::vector<CoefSpec>& coefs) {
    s_influence* i = buildInfluence(c, kind, variable(cause), variable(effect), coefList(coefs));
    i->rule = vk_strdup(name);
    c->addInfluence(i);
    s_listveskInfl* n = vk_new<s_listveskInfl>();
    n->infl = i;
    return n;
  }

  // Builds and registers both components; the builders' warnings (default
  // delays) are dropped.
  void build() {
    captureStderr([this] {
      for (const char* v : {"R1.xd", "R1.x", "R1.xdq"}) {
        s_variable* var = variable(v);
        var->vtype = OBJ_REAL;
      }
      const std::pair<const char*, double> params[] = {
          {"R1.xext", 4}, {"R1.Qc", 0.05}, {"R1.Qo", 0.0002}, {"R1.m", 10},
          {"R1.M", 17},   {"R1.un", 1},    {"T1.h", 20}};
      for (const auto& p : params) parameter(p.first, real(p.second));
      declare("R1.xd", INTER_DISPLAY);
      declare("R1.x", INTER_DISPLAY);
      declare("R1.xd", INTER_MEASURE);

      room = new Comp("room");
      room->type = "room";
      room->var_name = "R1";
      numInflu = 0;
      s_listveskInfl* rules[] = {
          rule(room, "R1.i1", INFL_C, "R1.xext", "R1.xdq", {}),
          rule(room, "R1.i2", INFL_I, "R1.xd", "R1.x", {{COEF_GAIN, rng(0.95, 1.05, 1, 1)}}),
          rule(room, "R1.i3", INFL_S, "R1.un", "R1.xd", {{COEF_GAIN, rng(0, 0.3, 1, 1)}}),
          rule(room, "R1.i4", INFL_S, "R1.xdq", "R1.xd", {{COEF_GAIN, real(0.05)}}),
          rule(room, "R1.i5", INFL_S, "R1.xdq", "R1.xd", {{COEF_GAIN, real(0.0002)}}),
          rule(room, "R1.i6", INFL_S, "R1.x", "R1.xdq",
               {{COEF_GAIN, real(-1)}, {COEF_DELAY, real(1)}}),
      };
      for (s_listveskInfl* r : rules) room->inflRules = catListveskInfl(r, room->inflRules);
      s_listveskInitVar* init = vk_new<s_listveskInitVar>();
      init->initVar = buildInitVar(variable("R1.x"), domainOf(mkRealObj(4)));
      room->initVars = init;

      therm = new Comp("thermostat");
      therm->type = "therm";
      therm->var_name = "T1";
      numInflu = 0;
      therm->inflRules = rule(therm, "T1.i1", INFL_C, "T1.h", "R1.xdq", {});

      DataManager* registry = new DataManager();  // a view of the static registry
      registry->addComp(room);
      registry->addComp(therm);
    });
  }
};
