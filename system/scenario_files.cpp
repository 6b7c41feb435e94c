// The two scenario files. The discrete file is read one line (one step) at
// a time during a discrete-only run; the hybrid file is read whole, before a
// hybrid run, into dated events, one per line (lines of one date stay
// apart, in file order). Lines are read whole up to MAX_TEXT_LINE
// characters (a longer line ends the reading with a message naming its
// line); tokens are separated by blanks and line ends only, a carriage
// return (a line end written for Windows) included: a refusal of a word
// that holds a tab says that a tab does not separate words, and a line
// that holds a carriage return before its end (a file whose lines end with
// a carriage return alone) is refused as such. A line without tokens is
// not an event and is skipped. Both files are checked whole when the run
// is initialised: a line that cannot be applied (a date that is not a
// finite time of at least 0, a kind word other than Command or Observation,
// an id that names no atom, an exogenous command, a Command line that names
// a variable no command sets, a line that gives one variable two values)
// refuses the file with its line and the reason, and nothing of it is
// loaded.
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "Scheduler.h"
#include "StateVar.h"
#include "text_lines.h"

namespace {

std::vector<std::string> tokens(const std::string& line) {
  std::vector<std::string> out;
  std::string::size_type pos = 0;
  while (pos < line.size()) {
    std::string::size_type begin = line.find_first_not_of(" \n\r", pos);
    if (begin == std::string::npos) break;
    std::string::size_type end = line.find_first_of(" \n\r", begin);
    if (end == std::string::npos) end = line.size();
    out.push_back(line.substr(begin, end - begin));
    pos = end;
  }
  return out;
}

const char* receivedText(bool command) {
  return command ? "Scheduler receives a command: " : "Scheduler receives an observation: ";
}

void notValid(const std::string& id) {
  std::cerr << "Scheduler::readFromScenario --> received command is not valid : " << id << "\n";
}

// "Scheduler::<reader> --> line <n> of <file>: <reason> !"
void lineFault(const char* reader, long line, const std::string& file, const std::string& reason) {
  std::cerr << "Scheduler::" << reader << " --> line " << line;
  if (!file.empty()) std::cerr << " of " << file;
  std::cerr << ": " << reason << " !\n";
}

void tooLong(const char* reader, long line, const std::string& file) {
  std::cerr << "Scheduler::" << reader << " --> line " << line;
  if (!file.empty()) std::cerr << " of " << file;
  std::cerr << " is too long (more than " << MAX_TEXT_LINE << " characters) !\n";
}

// What a refusal of word adds when the word holds a tab: words are
// separated by blanks, so a tab joins two of them into one that names
// nothing.
std::string tabNote(const std::string& word) {
  return word.find('\t') == std::string::npos ? "" : "; a tab does not separate words";
}

// Why a line holding a carriage return before its end is refused: its file
// ends its lines with a carriage return alone, and it would be read as one
// line.
const char* const carriageReturnFault =
    "it holds a carriage return before its end (its lines end with a carriage return alone, which ends no line: "
    "a line ends with a line feed, alone or after a carriage return)";

bool innerCarriageReturn(const std::string& line) {
  std::string::size_type cr = line.find('\r');
  return cr != std::string::npos && cr + 1 < line.size();
}

// Why word cannot be the kind word of a line, or "" when it can: Command
// or Observation, written so.
std::string kindFault(const std::string& word) {
  if (word == "Command" || word == "Observation") return "";
  return "wrong event kind " + word + " (expecting Command or Observation" + tabNote(word) + ")";
}

// Why the atoms of one line cannot apply together, or "": a Command line
// gives values of command variables (and, in the scenario of a
// discrete-only model, of condition variables, which no continuous part
// sets there), and no line gives one variable two values.
std::string atomsFault(const std::vector<Atom*>& atoms, bool command, bool discrete) {
  for (size_t i = 0; i < atoms.size(); ++i) {
    StateVar* v = atoms[i]->getStateVar();
    if (v == nullptr) continue;
    const std::string& type = v->getType();
    if (command && type != "Command" && !(discrete && type == "Cond"))
      return v->getName() + " is a " + type + " variable, not a command: a Command line gives values of " +
             (discrete ? "command or condition variables (" : "command variables (") + atoms[i]->getId() + ")";
    for (size_t j = 0; j < i; ++j)
      if (atoms[j]->getStateVar() == v && atoms[j] != atoms[i])
        return std::string(atoms[j]->getId()) + " and " + atoms[i]->getId() + " give " + v->getName() +
               " two values on one line";
  }
  return "";
}

// Appends a to atoms unless it is there already (a value given twice is
// given once).
void addOnce(std::vector<Atom*>& atoms, Atom* a) {
  for (Atom* b : atoms)
    if (b == a) return;
  atoms.push_back(a);
}

// True when the whole word is a finite time of at least 0, stored in date.
bool validDate(const std::string& word, double& date) {
  const char* text = word.c_str();
  char* end = nullptr;
  date = std::strtod(text, &end);
  return end == text + word.size() && std::isfinite(date) && date >= 0;
}

}  // namespace

// The atom of id for a scenario line, or null after the messages that say
// why the line cannot be applied.
Atom* Scheduler::lineAtom(const std::string& id, const char* reader, long line, const std::string& file) {
  std::string fault;
  Atom* a = scenarioAtom(id, fault);
  if (a != nullptr) return a;
  if (getAtom(id.c_str()) == nullptr) notValid(id);
  lineFault(reader, line, file, fault + tabNote(id));
  return nullptr;
}

scenarEvent* Scheduler::readFromScenario() {
  if (scenarioStream == nullptr) {
    std::cerr << "Scheduler::readFromScenario --> no scenario file is open !\n";
    return nullptr;
  }
  std::string line;
  std::vector<std::string> words;
  while (words.empty()) {
    TextLine got = tirva_readTextLine(scenarioStream, line);
    if (got == TextLine::End) {
      std::cerr << "end of the scenario !\n";
      return nullptr;
    }
    if (got == TextLine::TooLong) {
      tooLong("readFromScenario", scenarioLine + 1, scenarioName);
      return nullptr;
    }
    ++scenarioLine;
    if (innerCarriageReturn(line)) {
      lineFault("readFromScenario", scenarioLine, scenarioName, carriageReturnFault);
      return nullptr;
    }
    words = tokens(line);
  }
  bool command = words[0] == "Command";
  auto* ev = new scenarEvent(command, new std::vector<Atom*>());
  if (!lineEvent(words, 0, ev, "readFromScenario", scenarioLine, scenarioName, true, false)) {
    delete ev;
    return nullptr;
  }
  return ev;
}

// The kind word at words[kind] and the atoms after it into ev, with the
// reader's traces; false after the message naming the line when the line
// cannot be applied.
bool Scheduler::lineEvent(const std::vector<std::string>& words, size_t kind, scenarEvent* ev, const char* reader,
                          long line, const std::string& file, bool received, bool tokenTraces) {
  std::string fault = kindFault(words[kind]);
  if (!fault.empty()) {
    lineFault(reader, line, file, fault);
    return false;
  }
  for (size_t i = kind + 1; i < words.size(); ++i) {
    if (tokenTraces) std::cerr << "regular token : " << words[i] << "\n";
    Atom* a = lineAtom(words[i], reader, line, file);
    if (a == nullptr) return false;
    if (received) std::cerr << receivedText(ev->isCommand) << words[i] << "\n";
    addOnce(*ev->atoms, a);
  }
  fault = atomsFault(*ev->atoms, ev->isCommand, kind == 0);
  if (!fault.empty()) {
    lineFault(reader, line, file, fault);
    return false;
  }
  return true;
}

namespace {

// Hands each line's tokens, with the line's number, to `take`, and stops
// at the first line it refuses. False when the file cannot be opened, a
// line is too long, or a line was refused.
template <typename Take>
bool eachScenarioLine(const std::string& path, const char* reader, Take take) {
  FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) {
    std::cerr << "can't open scenario file: " << path << "\n";
    return false;
  }
  long number = 0;
  std::string line;
  bool valid = true;
  for (TextLine got; valid && (got = tirva_readTextLine(f, line)) != TextLine::End;) {
    if (got == TextLine::TooLong) {
      tooLong(reader, number + 1, path);
      valid = false;
      break;
    }
    ++number;
    if (innerCarriageReturn(line)) {
      lineFault(reader, number, path, carriageReturnFault);
      valid = false;
      break;
    }
    valid = take(number, tokens(line));
  }
  std::fclose(f);
  return valid;
}

}  // namespace

bool Scheduler::checkScenario(const std::string& path) {
  return eachScenarioLine(path, "checkScenario", [&](long number, const std::vector<std::string>& words) {
    if (words.empty()) return true;
    scenarEvent ev(words[0] == "Command", new std::vector<Atom*>());
    return lineEvent(words, 0, &ev, "checkScenario", number, path, false, false);
  });
}

bool Scheduler::readHybridScenario(const std::string& path, EventMap* into, bool traces) {
  return eachScenarioLine(path, "loadScenario", [&](long number, const std::vector<std::string>& words) {
    if (words.empty()) return true;
    double date = 0.0;
    if (!validDate(words[0], date)) {
      lineFault("loadScenario", number, path,
                "wrong date " + words[0] + " (expecting a finite time of at least 0" + tabNote(words[0]) + ")");
      return false;
    }
    if (traces) std::cerr << "event date: " << date << "\n";
    if (words.size() < 2) {
      lineFault("loadScenario", number, path, "no event kind after the date " + words[0]);
      return false;
    }
    bool command = words[1] == "Command";
    auto* ev = new scenarEvent(command, new std::vector<Atom*>());
    bool applies = lineEvent(words, 1, ev, "loadScenario", number, path, traces, traces);
    if (!applies || into == nullptr) {
      delete ev;
      return applies;
    }
    // A line of a date already read is an event of its own, after the
    // earlier ones.
    into->insert(std::make_pair(date, ev));
    return true;
  });
}

bool Scheduler::checkHybridScenario(const std::string& path) { return readHybridScenario(path, nullptr, false); }

// The file's events are stored after those already in the map (commands
// that the first cycle scheduled), each line an event of its own.
bool Scheduler::loadScenario() {
  EventMap loaded;
  bool valid = readHybridScenario(scenarFile, &loaded, true);
  for (auto& entry : loaded) {
    if (valid)
      events->insert(entry);
    else
      delete entry.second;
  }
  return valid;
}
