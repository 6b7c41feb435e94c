// The two scenario files. The discrete file is read one line (one step) at
// a time during a discrete-only run; the hybrid file is read whole, before a
// hybrid run, into dated events. Lines are read whole up to MAX_TEXT_LINE
// characters (a longer line ends the reading with a message naming its
// line); tokens are separated by blanks and line ends only. A line without
// tokens is not an event and is skipped. Both files are checked whole when
// the run is initialised: a line that cannot be applied (a date that is not
// a finite time of at least 0, no kind word after the date, an id that
// names no atom, an exogenous command) refuses the file with its line and
// the reason, and nothing of it is loaded.
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "Scheduler.h"
#include "text_lines.h"

namespace {

std::vector<std::string> tokens(const std::string& line) {
  std::vector<std::string> out;
  std::string::size_type pos = 0;
  while (pos < line.size()) {
    std::string::size_type begin = line.find_first_not_of(" \n", pos);
    if (begin == std::string::npos) break;
    std::string::size_type end = line.find_first_of(" \n", begin);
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
  lineFault(reader, line, file, fault);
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
    words = tokens(line);
  }
  bool command = words[0] == "Command";
  auto* ev = new scenarEvent(command, new std::vector<Atom*>());
  for (size_t i = 1; i < words.size(); ++i) {
    Atom* a = lineAtom(words[i], "readFromScenario", scenarioLine, scenarioName);
    if (a == nullptr) {
      delete ev;
      return nullptr;
    }
    std::cerr << receivedText(command) << words[i] << "\n";
    ev->atoms->push_back(a);
  }
  return ev;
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
    valid = take(number, tokens(line));
  }
  std::fclose(f);
  return valid;
}

}  // namespace

bool Scheduler::checkScenario(const std::string& path) {
  return eachScenarioLine(path, "checkScenario", [&](long number, const std::vector<std::string>& words) {
    for (size_t i = 1; i < words.size(); ++i)
      if (lineAtom(words[i], "checkScenario", number, path) == nullptr) return false;
    return true;
  });
}

bool Scheduler::readHybridScenario(const std::string& path, EventMap* into, bool traces) {
  return eachScenarioLine(path, "loadScenario", [&](long number, const std::vector<std::string>& words) {
    if (words.empty()) return true;
    double date = 0.0;
    if (!validDate(words[0], date)) {
      lineFault("loadScenario", number, path, "wrong date " + words[0] + " (expecting a finite time of at least 0)");
      return false;
    }
    if (traces) std::cerr << "event date: " << date << "\n";
    if (words.size() < 2) {
      lineFault("loadScenario", number, path, "no event kind after the date " + words[0]);
      return false;
    }
    bool command = words[1] == "Command";
    auto* ev = new scenarEvent(command, new std::vector<Atom*>());
    for (size_t i = 2; i < words.size(); ++i) {
      if (traces) std::cerr << "regular token : " << words[i] << "\n";
      Atom* a = lineAtom(words[i], "loadScenario", number, path);
      if (a == nullptr) {
        delete ev;
        return false;
      }
      if (traces) std::cerr << receivedText(command) << words[i] << "\n";
      ev->atoms->push_back(a);
    }
    if (into == nullptr) {
      delete ev;
      return true;
    }
    // A later line of the same date replaces the earlier one.
    auto it = into->find(date);
    if (it != into->end()) {
      delete it->second;
      it->second = ev;
    } else {
      into->insert(std::make_pair(date, ev));
    }
    return true;
  });
}

bool Scheduler::checkHybridScenario(const std::string& path) { return readHybridScenario(path, nullptr, false); }

// The file's events join those already in the map (commands that the first
// cycle scheduled): an event dated as one there joins it.
bool Scheduler::loadScenario() {
  EventMap loaded;
  bool valid = readHybridScenario(scenarFile, &loaded, true);
  for (auto& entry : loaded) {
    if (valid)
      storeEvent(entry.first, entry.second);
    else
      delete entry.second;
  }
  return valid;
}
