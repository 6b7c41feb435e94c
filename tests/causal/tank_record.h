// A small continuous runtime record, "tank", built field by field the way
// generated start-up code builds one (new_malloc, mkCond, the header
// operations), for the condition, split and listing tests.
//
//   inflow (input) -D "fill"-> level (measured, displayed) -S "drain"-> outflow (displayed)
//   k: parameter 0.5;  drain is active under "tank.level > 5"
//   three regimes of level, each an expression condition with its condition
//   as constraint on level's global-constraint variable and its atom of the
//   discrete variable tank.regime: low "level in ]-oo, 4[", mid
//   "level in [4, 6]", high "level in ]6, +oo["; level starts in [4.5, 5.5]
//   global constraint: outflow = level * k
#pragma once

#include "Atom.h"
#include "StateVar.h"
#include "vesk-runt.h"

struct TankModel {
  s_runtime* rt;
  StateVar* regime;  // discrete "Cond" variable of the two level conditions
  Atom* low;
  Atom* mid;
  Atom* high;
  // Shortcuts into rt.
  s_Variable* inflow;
  s_Variable* level;
  s_Variable* k;
  s_Variable* outflow;
  s_Condition* lowCond;   // condi[0], constraint cdc[0]
  s_Condition* midCond;   // condi[1], constraint cdc[1]
  s_Condition* highCond;  // condi[2], constraint cdc[2]
  s_Condition* above5;    // condi[3], the comparison of drain
  s_GVar* gLevel;         // vgv[0]
};

// A fresh record (runtime number 0, as generated) and its discrete atoms.
TankModel makeTank();

// Value objects as generated code writes them.
s_Objet* realObj(double v);
s_Objet* rangeObj(double l, double u, bool lClosed, bool uClosed);
// An influence record as generated code fills it: coefficients a, b, a2, b2
// at 0 (computed at initialisation), no second-order parameters, and an
// activation history of condHist cells, all true.
s_Influence* influenceRec(const char* name, influType it, s_Variable* cause, s_Variable* effet,
                          s_Condition* cd, s_Objet* gain, long delinf, long delsup,
                          s_Objet* tRep, long condHist = 2);
