// Prime implicants per atom: each implicant a set of atoms whose conjunction
// implies the atom. The table owns its map, the lists and the implicants, not
// the atoms. It prints them and writes the "<base>.pi" file, one line per
// atom: "<id>:<id> <id>,<id>\n". Shared with the model compiler, so it
// depends on atoms only.
#pragma once

#include <cstdint>
#include <ext/hash_map>
#include <vector>

class Atom;

typedef std::vector<Atom*> Implicant;
typedef std::vector<Implicant*> ImplicantList;

class PiTable {
 public:
  // Keyed by the atom's address used as an integer.
  __gnu_cxx::hash_map<std::uintptr_t, ImplicantList*>* implicants;

  PiTable();
  ~PiTable();
  PiTable(const PiTable&) = delete;
  PiTable& operator=(const PiTable&) = delete;

  // Stores L as a's entry (the table takes it), releasing a previous one.
  void addPIAtom(Atom* a, ImplicantList* L);
  // a's implicants, or null; never creates an entry.
  ImplicantList* getPIs(Atom* a) const;
  void showPI(Atom* a) const;
  void showAllPI() const;
  // Writes "<base>.pi": 1 when written, 0 after a message on standard error
  // when the file cannot be created or written.
  int writePI(const char* base) const;
};
