// The two scenario files. The discrete file is read one line (one step) at
// a time during a discrete-only run; the hybrid file is read whole, before a
// hybrid run, into dated events. Lines are read whole, whatever their
// length; tokens are separated by blanks and line ends only. A line without
// tokens is not an event and is skipped.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "Scheduler.h"

namespace {

// The next line without its line end; false at the end of the file.
bool readLine(FILE* f, std::string& line) {
  line.clear();
  int ch;
  bool any = false;
  while ((ch = std::fgetc(f)) != EOF) {
    any = true;
    if (ch == '\n') break;
    line.push_back(static_cast<char>(ch));
  }
  return any;
}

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

}  // namespace

scenarEvent* Scheduler::readFromScenario() {
  if (scenarioStream == nullptr) {
    std::cerr << "Scheduler::readFromScenario --> no scenario file is open !\n";
    return nullptr;
  }
  std::string line;
  std::vector<std::string> words;
  while (words.empty()) {
    if (!readLine(scenarioStream, line)) {
      std::cerr << "end of the scenario !\n";
      return nullptr;
    }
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

// A line with a date and no kind word is reported and skipped. A later
// line of the same date replaces the event of that date.
void Scheduler::loadScenario() {
  FILE* f = std::fopen(scenarFile.c_str(), "r");
  if (f == nullptr) {
    std::cerr << "can't open scenario file: " << scenarFile << "\n";
    return;
  }
  if (scenarioStream != nullptr) std::fclose(scenarioStream);
  scenarioStream = f;
  std::string line;
  while (readLine(f, line)) {
    std::vector<std::string> words = tokens(line);
    if (words.empty()) continue;
    double date = std::strtod(words[0].c_str(), nullptr);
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
