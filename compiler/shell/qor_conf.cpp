// The option store: defaults, the option file reader and the accessors.
// Every stored value that has a cached global is copied into it at once, so
// the globals and the store never disagree. A value that is not a whole
// number within its option's range is refused with its key and never
// stored.
#include "qor_conf.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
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
  if (it != config_pairs->end())
    it->second = value;
  else
    config_pairs->insert(std::make_pair(static_cast<const char*>(strdup(key)), value));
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

// The value of text for key: a whole decimal number (a sign allowed, blanks
// after it ignored) within the key's range. False otherwise.
bool optionValue(const char* key, const char* text, int* value) {
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || errno == ERANGE || !std::isdigit(static_cast<unsigned char>(end[-1])))
    return false;
  while (*end != '\0' && std::isspace(static_cast<unsigned char>(*end))) ++end;
  const OptionRange r = rangeOf(key);
  if (*end != '\0' || v < r.low || v > r.high) return false;
  *value = static_cast<int>(v);
  return true;
}

// Reads option lines into the store; a value refused is reported with the
// file's name, the line and the values the key takes, and the key keeps
// the value it had. The number of values refused.
int readOptions(FILE* file, const std::string& name) {
  // Lines of at most 1023 characters: a longer one (a file that never ends
  // a line, such as a device) is refused and ends the reading.
  char line[1024];
  long number = 0;
  int refused = 0;
  for (;;) {
    size_t n = 0;
    int c = EOF;
    while (n < sizeof line - 1 && (c = std::getc(file)) != EOF) {
      line[n++] = static_cast<char>(c);
      if (c == '\n') break;
    }
    if (n == 0) break;
    line[n] = '\0';
    ++number;
    if (n == sizeof line - 1 && line[n - 1] != '\n' && (c = std::getc(file)) != EOF && c != '\n') {
      std::fprintf(stderr, "%s: Line %ld: option line longer than 1023 characters refused.\n", name.c_str(),
                   number);
      ++refused;
      break;
    }
    if (line[0] == '#' || line[0] == '\n') continue;
    char* save = nullptr;
    char* key = strtok_r(line, " =\n", &save);
    if (key == nullptr) continue;
    char* text = strtok_r(nullptr, " =\n", &save);
    // A key without a value leaves the store as it is.
    if (text == nullptr) continue;
    if (!knownKey(key))
      std::fprintf(stderr, "%s: Line %ld: option %s is not one that tirva reads (misspelt?): it changes nothing.\n",
                   name.c_str(), number, key);
    int value = 0;
    if (optionValue(key, text, &value)) {
      store(key, value);
      continue;
    }
    const OptionRange r = rangeOf(key);
    std::fprintf(stderr, "%s: Line %ld: option %s: \"%s\" refused, a whole number from %ld to %ld "
                 "expected.\n", name.c_str(), number, key, text, r.low, r.high);
    ++refused;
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
