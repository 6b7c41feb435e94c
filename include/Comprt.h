// The runtime header that every generated component class includes first:
// the component base class, the variable kinds, atoms, clauses, formulas and
// transitions that generated code builds, with string, vector, set and pair
// usable without qualification, as generated code writes them.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Atom.h"
#include "Clause.h"
#include "CommandVar.h"
#include "Comp.h"
#include "CondVar.h"
#include "DependentVar.h"
#include "Formula.h"
#include "MapFunc.h"
#include "ModeVar.h"
#include "ObsVar.h"
#include "StateFormula.h"
#include "StateVar.h"
#include "Transition.h"
#include "container_instances.h"
#include "cstr_hash_map.h"
#include "purge.h"
#include "vesk-runt.h"

using std::pair;
using std::set;
using std::string;
using std::vector;
