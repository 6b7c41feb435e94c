// Construction of the compiler's variable kinds: each sets its kind string
// and makes its empty vectors; destruction frees the vectors only, never the
// conditions or variables they point to.
#include "CondVar.h"
#include "DependentVar.h"
#include "ModeVar.h"

ModeVar::ModeVar() : conditions(new std::vector<s_cond*>()) { type = "Mode"; }

ModeVar::~ModeVar() { delete conditions; }

CondVar::CondVar()
    : condVariables(new std::vector<s_variable*>()), conditions(new std::vector<s_cond*>()) {
  type = "Cond";
}

CondVar::~CondVar() {
  delete condVariables;
  delete conditions;
}

DependentVar::DependentVar() : conditions(new std::vector<s_cond*>()) { type = "Dependent"; }

DependentVar::~DependentVar() { delete conditions; }

ObsVar::ObsVar() { type = "Observable"; }
