// Value objects written as text in tests: "5" is a real, "[1, 2[" a range
// with its closed or open bounds, "-oo" and "+oo" the infinite bounds.
#pragma once

#include <string>

#include "vesk-runt.h"

s_Objet parseObjet(const std::string& text);
std::string formatObjet(const s_Objet& o);
