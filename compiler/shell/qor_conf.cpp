// The option store: defaults, the option file reader and the accessors.
// Every stored value that has a cached global is copied into it at once, so
// the globals and the store never disagree.
#include "qor_conf.h"

#include <pwd.h>
#include <unistd.h>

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

// The leading decimal integer of a value text, 0 when there is none; values
// beyond the range of int are clipped to it.
int optionValue(const char* text) {
  long v = std::strtol(text, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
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
  char* line = nullptr;
  size_t capacity = 0;
  ssize_t n;
  while ((n = getline(&line, &capacity, file)) != -1) {
    if (line[0] == '#' || line[0] == '\n') continue;
    char* save = nullptr;
    char* key = strtok_r(line, " =\n", &save);
    if (key == nullptr) continue;
    char* value = strtok_r(nullptr, " =\n", &save);
    // A key without a value leaves the store as it is.
    if (value == nullptr) continue;
    store(key, optionValue(value));
  }
  std::free(line);
  cacheAll();
  return 1;
}

int load_conf_files(const std::string& homeFile, const std::string& installFile) {
  newStore();
  config_init();
  for (const std::string* name : {&homeFile, &installFile}) {
    if (name->empty()) continue;
    FILE* f = std::fopen(name->c_str(), "r");
    if (f == nullptr) continue;
    load_conf_file(f);
    std::fclose(f);
    return 1;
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
