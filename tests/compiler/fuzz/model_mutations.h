// Mutations of model files (.mdl and .def texts): damage to bytes, to
// lines and to tokens (names, numbers, quoted values and operators swapped
// for others of the same model or of a list of likely mistakes). Each draw
// depends on the generator alone, so a seed gives the same damage again.
#pragma once

#include <random>
#include <string>
#include <vector>

using FuzzRng = std::mt19937_64;

// The words and quoted values of a set of model texts, each once: what a
// name or value swap takes from.
struct ModelWords {
  std::vector<std::string> names;    // identifiers, keywords included
  std::vector<std::string> values;   // quoted values, quotes included
};
ModelWords wordsOf(const std::vector<std::string>& texts);

// One to three damages to text; `done` gets a line per damage saying what
// was done, for the finding's notes.
std::string mutateModelText(FuzzRng& rng, const std::string& text, const ModelWords& words, std::string& done);

// Names that generated code may not take as they are (C++ keywords, the
// runtime's and the C library's symbols): a damage may insert one, and a
// finding whose files hold one is marked.
const std::vector<std::string>& reservedNames();
bool holdsReservedName(const std::string& text);
