// The two scenario files. The discrete file is read one line (one step) at
// a time during a discrete-only run; the hybrid file is read whole, before a
// hybrid run, into dated events. Lines are read whole up to MAX_TEXT_LINE
// characters (a longer line ends the reading with a message naming its
// line); tokens are separated by blanks and line ends only. A line without
// tokens is not an event and is skipped. Every date in the event map is a
// finite time of at least 0: a line with any other date is refused.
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
    Atom* a = getAtom(words[i].c_str());
    if (a == nullptr) {
      notValid(words[i]);
      delete ev;
      return nullptr;
    }
    std::cerr << receivedText(command) << words[i] << "\n";
    ev->atoms->push_back(a);
  }
  return ev;
}

// A line with a date and no kind word, or whose date is refused, is
// reported and skipped. A later line of the same date replaces the event of
// that date. A line too long to be read ends the loading there.
void Scheduler::loadScenario() {
  FILE* f = std::fopen(scenarFile.c_str(), "r");
  if (f == nullptr) {
    std::cerr << "can't open scenario file: " << scenarFile << "\n";
    return;
  }
  if (scenarioStream != nullptr) std::fclose(scenarioStream);
  scenarioStream = f;
  scenarioLine = 0;
  std::string line;
  for (TextLine got; (got = tirva_readTextLine(f, line)) != TextLine::End;) {
    if (got == TextLine::TooLong) {
      tooLong("loadScenario", scenarioLine + 1, scenarFile);
      break;
    }
    ++scenarioLine;
    std::vector<std::string> words = tokens(line);
    if (words.empty()) continue;
    double date = 0.0;
    if (!validDate(words[0], date)) {
      std::cerr << "Scheduler::loadScenario --> line " << scenarioLine << ": wrong date " << words[0]
                << " (expecting a finite time of at least 0) !\n";
      continue;
    }
    std::cerr << "event date: " << date << "\n";
    if (words.size() < 2) {
      std::cerr << "Scheduler::loadScenario --> no event kind on the line of date " << date
                << " !\n";
      continue;
    }
    bool command = words[1] == "Command";
    auto* ev = new scenarEvent(command, new std::vector<Atom*>());
    bool valid = true;
    for (size_t i = 2; i < words.size(); ++i) {
      std::cerr << "regular token : " << words[i] << "\n";
      Atom* a = getAtom(words[i].c_str());
      if (a == nullptr) {
        notValid(words[i]);
        valid = false;
        break;
      }
      std::cerr << receivedText(command) << words[i] << "\n";
      ev->atoms->push_back(a);
    }
    if (!valid) {
      delete ev;
      break;
    }
    auto it = events->find(date);
    if (it != events->end()) {
      delete it->second;
      it->second = ev;
    } else {
      events->insert(std::make_pair(date, ev));
    }
  }
  std::fclose(f);
  scenarioStream = nullptr;
}
