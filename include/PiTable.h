// Prime implicants per atom: each implicant a set of atoms whose conjunction
// implies the atom. The table owns its map, the lists and the implicants, not
// the atoms. It prints them and writes the "<base>.pi" file, one line per
// atom: "<id>:<id> <id>,<id>\n". Shared with the model compiler, so it
// depends on atoms only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gnu_hash_map.h"

class Atom;

typedef std::vector<Atom*> Implicant;
typedef std::vector<Implicant*> ImplicantList;
// The atom of an id read from a ".pi" file, or null; target is true for the
// id before ':'. It must never create an entry.
typedef std::function<Atom*(const std::string& id, bool target)> PiAtomLookup;
// The id under which a ".pi" file names an atom.
typedef std::function<std::string(const Atom* a)> PiAtomName;

class PiTable {
 public:
  // Keyed by the atom's address used as an integer.
  __gnu_cxx::hash_map<std::uintptr_t, ImplicantList*>* implicants;
  // How writePI names the atoms: their own ids when unset. A program whose
  // ids differ from those of the file it reads sets it, so that what it
  // writes reads back with either program's reader.
  PiAtomName fileIds;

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
  // Writes "<base>.pi", one line per entry, an entry without implicants as
  // "<id>:" alone: 1 when written, 0 after a message on standard error when
  // the file cannot be created or written.
  int writePI(const char* base) const;
  // Reads the file name into the table, every line, the last one also
  // without "\n"; "<id>:" alone gives the atom an entry without
  // implicants: 1 when read, 0 ("can't open <name>") when it cannot be
  // opened, -1 after "Atom not found: <id>", a line without ':' or a file
  // that does not read, reported on standard error; the entries read before
  // stay.
  int readPI(const std::string& name, const PiAtomLookup& lookup);
};
