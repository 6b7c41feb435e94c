// The option store: defaults, the option file reader and the accessors.
// Every stored value that has a cached global is copied into it at once, so
// the globals and the store never disagree. A line is a key and its value,
// separated by blanks or '='; a value that is not a whole number within its
// option's range, a key without a value, words after the value and a line
// without a key are refused with the line and never stored.
#include "qor_conf.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tirva_shell.h"

cstr_hash_map<int>* config_pairs = nullptr;
int qor_evlps_opti = 0;
int qor_code_opti = 0;
int qor_code_debug = 0;
int twc = 10;
int twd = 5;
int pi = 0;

namespace {

struct CachedOption {
  const char* key;
  int* copy;
};
const CachedOption cachedOptions[] = {
    {"evlps_opti", &qor_evlps_opti}, {"code_opti", &qor_code_opti},
    {"code_debug", &qor_code_debug}, {"continuous_window", &twc},
    {"discrete_window", &twd},       {"prime_implicants", &pi},
};

// The defaults, in the order in which they are stored.
const struct {
  const char* key;
  int value;
} defaults[] = {
    {"hybrid", 1},     {"discrete", 0},          {"continuous", 0},
    {"log", 0},        {"evlps_opti", 0},        {"code_opti", 0},
    {"code_debug", 0}, {"diag_exo", 0},          {"continuous_window", 10},
    {"discrete_window", 5}, {"prime_implicants", 0},
};

// A fresh empty store; the keys of a previous one are released with it.
void newStore() {
  if (config_pairs != nullptr) {
    // The table hashes its keys while it walks, so they are freed after it.
    std::vector<const char*> keys;
    for (const auto& entry : *config_pairs) keys.push_back(entry.first);
    delete config_pairs;
    for (const char* key : keys) std::free(const_cast<char*>(key));
  }
  config_pairs = new cstr_hash_map<int>;
}

// Stores a value under key, adding a copy of the key when it is new.
void store(const char* key, int value) {
  auto it = config_pairs->find(key);
  if (it != config_pairs->end()) {
    it->second = value;
  } else {
    char* copy = strdup(key);
    if (copy == nullptr) vkOutOfMemory();
    config_pairs->insert(std::make_pair(static_cast<const char*>(copy), value));
  }
}

void cacheAll() {
  for (auto& entry : *config_pairs) conf_cache_entry(entry.first);
}

// The values an option takes: the switches 0 or 1, the implicant search's
// modes 0 to 4, the windows within their bounds. A key outside the eleven
// takes any whole number of the int range.
struct OptionRange {
  const char* key;
  long low, high;
};
const OptionRange optionRanges[] = {
    {"hybrid", 0, 1},     {"discrete", 0, 1},   {"continuous", 0, 1},
    {"log", 0, 1},        {"evlps_opti", 0, 1}, {"code_opti", 0, 1},
    {"code_debug", 0, 1}, {"diag_exo", 0, 1},   {"continuous_window", 1, kMaxContinuousWindow},
    {"discrete_window", kMinDiscreteWindow, kMaxDiscreteWindow},   {"prime_implicants", 0, 4},
};

bool knownKey(const char* key) {
  for (const OptionRange& r : optionRanges)
    if (std::strcmp(r.key, key) == 0) return true;
  return false;
}

OptionRange rangeOf(const char* key) {
  for (const OptionRange& r : optionRanges)
    if (std::strcmp(r.key, key) == 0) return r;
  return {key, INT_MIN, INT_MAX};
}

// The value of text for key: a whole decimal number (a sign allowed)
// within the key's range. False otherwise.
bool optionValue(const char* key, const std::string& text, int* value) {
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || errno == ERANGE || !std::isdigit(static_cast<unsigned char>(end[-1])))
    return false;
  const OptionRange r = rangeOf(key);
  if (end != text.c_str() + text.size() || v < r.low || v > r.high) return false;
  *value = static_cast<int>(v);
  return true;
}

// The words of an option line: a key and its value, separated by blanks
// (spaces, tabs) or '=' signs.
std::vector<std::string> optionWords(const std::string& line) {
  auto separator = [](char c) { return c == '=' || std::isspace(static_cast<unsigned char>(c)); };
  std::vector<std::string> words;
  for (size_t i = 0; i < line.size();) {
    while (i < line.size() && separator(line[i])) ++i;
    size_t begin = i;
    while (i < line.size() && !separator(line[i])) ++i;
    if (i > begin) words.push_back(line.substr(begin, i - begin));
  }
  return words;
}

// Whether word can be a key: printable characters only.
bool keyWord(const std::string& word) {
  for (char c : word)
    if (!std::isgraph(static_cast<unsigned char>(c))) return false;
  return true;
}

// Reads one option line into the store; false after the message naming the
// file and the line when the line is refused: it holds no key, its key has
// no value or a value that is not a whole number within the key's range,
// or words follow the value. A refused line stores nothing.
bool readOptionLine(const std::string& line, const std::string& name, long number) {
  std::vector<std::string> words = optionWords(line);
  if (words.empty()) return true;
  const char* file = name.c_str();
  const std::string& key = words[0];
  if (!keyWord(key)) {
    std::string shown = line;
    while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r')) shown.pop_back();
    std::fprintf(stderr, "%s: Line %ld: \"%s\" holds no option key (a key is a word of printable characters): "
                 "refused.\n", file, number, vkShownText(shown).c_str());
    return false;
  }
  if (!knownKey(key.c_str()))
    std::fprintf(stderr, "%s: Line %ld: option %s is not one that tirva reads (misspelt?): it changes nothing.\n",
                 file, number, key.c_str());
  const OptionRange r = rangeOf(key.c_str());
  if (words.size() == 1) {
    std::fprintf(stderr, "%s: Line %ld: option %s has no value: refused, a whole number from %ld to %ld expected.\n",
                 file, number, key.c_str(), r.low, r.high);
    return false;
  }
  if (words.size() > 2) {
    std::string after = words[2];
    for (size_t i = 3; i < words.size(); ++i) after += " " + words[i];
    std::fprintf(stderr, "%s: Line %ld: option %s: \"%s\" after its value %s refused, a line holds one key and "
                 "one value.\n", file, number, key.c_str(), vkShownText(after).c_str(),
                 vkShownText(words[1]).c_str());
    return false;
  }
  int value = 0;
  if (optionValue(key.c_str(), words[1], &value)) {
    store(key.c_str(), value);
    return true;
  }
  std::fprintf(stderr, "%s: Line %ld: option %s: \"%s\" refused, a whole number from %ld to %ld expected.\n", file,
               number, key.c_str(), vkShownText(words[1]).c_str(), r.low, r.high);
  return false;
}

// Reads option lines into the store; a line refused is reported with the
// file's name and the line, and stores nothing. The number of lines
// refused.
int readOptions(FILE* file, const std::string& name) {
  // Lines of at most 1023 characters: a longer one (a file that never ends
  // a line, such as a device) is refused and ends the reading.
  const size_t kLongest = 1023;
  long number = 0;
  int refused = 0;
  for (;;) {
    std::string line;
    int c = EOF;
    while (line.size() < kLongest && (c = std::getc(file)) != EOF) {
      line += static_cast<char>(c);
      if (c == '\n') break;
    }
    if (line.empty()) break;
    ++number;
    if (line.size() == kLongest && line.back() != '\n' && (c = std::getc(file)) != EOF && c != '\n') {
      std::fprintf(stderr, "%s: Line %ld: option line longer than 1023 characters refused.\n", name.c_str(),
                   number);
      ++refused;
      break;
    }
    if (line[0] == '#') continue;
    if (!readOptionLine(line, name, number)) ++refused;
  }
  cacheAll();
  return refused;
}

}  // namespace

void conf_cache_entry(const char* key) {
  if (config_pairs == nullptr) return;
  auto it = config_pairs->find(key);
  if (it == config_pairs->end()) return;
  for (const CachedOption& c : cachedOptions)
    if (std::strcmp(c.key, key) == 0) *c.copy = it->second;
}

void config_init() {
  if (config_pairs == nullptr) newStore();
  for (const auto& d : defaults) store(d.key, d.value);
  cacheAll();
}

int load_conf_file(FILE* file) {
  readOptions(file, "option file");
  return 1;
}

int load_conf_files(const std::string& homeFile, const std::string& installFile) {
  newStore();
  config_init();
  for (const std::string* name : {&homeFile, &installFile}) {
    if (name->empty()) continue;
    FILE* f = std::fopen(name->c_str(), "r");
    if (f == nullptr) continue;
    int refused = readOptions(f, *name);
    std::fclose(f);
    return refused == 0 ? 1 : -1;
  }
  return 0;
}

int load_conf_file() {
  std::string home;
  const passwd* pw = getpwuid(getuid());
  if (pw != nullptr && pw->pw_dir != nullptr) home = std::string(pw->pw_dir) + "/.qorconf";
  return load_conf_files(home, veskDir + "/.qorconf");
}

void conf_set(const char* key, int value) {
  if (config_pairs == nullptr || config_pairs->find(key) == config_pairs->end()) {
    std::fprintf(stderr, "option %s doesn't exist\n", key);
    return;
  }
  store(key, value);
  conf_cache_entry(key);
}

int conf_get(const char* key) {
  if (config_pairs != nullptr) {
    auto it = config_pairs->find(key);
    if (it != config_pairs->end()) return it->second;
  }
  std::fprintf(stderr, "option %s doesn't exist\n", key);
  return -1;
}

void print_conf() {
  if (config_pairs == nullptr) return;
  for (const auto& entry : *config_pairs) std::printf("%s -- %i\n", entry.first, entry.second);
}
