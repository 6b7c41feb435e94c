// The listing of a component: name, nominal cover, variables with their
// domains and current values, influences and transitions. The influences are
// printed by the continuous runtime's listing.
#include <iostream>
#include <string>

#include "Comp.h"
#include "StateVar.h"
#include "Transition.h"
#include "vk_print.h"

void Comp::showComp() const {
  std::cout << "\n" << std::string(51, '*') << std::endl;
  std::cout << "Comp : " << name << std::endl;
  std::cout << std::string(51, '*') << std::endl;
  std::cout << "nominal cover : " << nominal_cover << std::endl;
  std::cout << "States : \n";
  if (state_variables != nullptr)
    for (StateVar* v : *state_variables) {
      std::cout << v->name << " - " << v->type << " -" << std::endl;
      v->showValues();
      v->showCurrentState();
    }
  std::cout << std::endl;
  std::cout << "\n" << std::string(51, '-');
  std::cout << "\nConstraints : \n";
  std::cout << std::string(51, '-');
  std::cout << "\nInfluences : \n";
  if (influences != nullptr)
    for (s_Influence* i : *influences) printInfluence(i);
  std::cout << std::string(51, '-');
  std::cout << "\nTransitions : \n";
  if (transitions != nullptr)
    for (Transition* t : *transitions) t->showTransition();
  std::cout << std::string(47, '*');
}
