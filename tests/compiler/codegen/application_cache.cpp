// The run's cache of built applications. A key covers the commands (the
// compiler, its flags, the installation's paths) and every file of the
// generated sources (C/ and runtime/), from which the compile command also
// built the application library with the same flags; an entry is complete
// only once its marker is written, and a lock file keeps two tests from
// building one key at once.
#include "application_cache.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "run_program.h"

namespace fs = std::filesystem;

namespace {

std::string keyOf(const std::vector<std::vector<std::string>>& commands) {
  std::string text;
  for (const auto& command : commands) {
    for (const std::string& word : command) text += word + '\x1f';
    text += '\n';
  }
  std::vector<fs::path> files;
  for (const char* dir : {"C", "runtime"})
    if (fs::is_directory(dir))
      for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() != ".o") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) {
    const std::string body = readFile(f.string());
    text += f.string() + '\0' + std::to_string(body.size()) + '\0' + body;
  }
  char key[64];
  std::snprintf(key, sizeof key, "%016zx-%zu", std::hash<std::string>{}(text), text.size());
  return key;
}

}  // namespace

CachedBuild::CachedBuild(const std::string& cache, const std::vector<std::vector<std::string>>& commands)
    : entry_(cache + "/" + keyOf(commands)) {
  for (const auto& command : commands)
    for (size_t i = 0; i + 1 < command.size(); ++i)
      if (command[i] == "-o") outputs_.push_back(command[i + 1]);
  // Outputs are kept under their path inside the entry: only paths inside
  // the application's directory can be.
  for (const std::string& out : outputs_) {
    const fs::path p(out);
    if (p.is_absolute() || std::find(p.begin(), p.end(), fs::path("..")) != p.end()) return;
  }
  if (outputs_.empty()) return;
  lock_ = open((entry_ + ".lock").c_str(), O_CREAT | O_RDWR, 0644);
  if (lock_ >= 0) flock(lock_, LOCK_EX);
}

CachedBuild::~CachedBuild() {
  if (lock_ >= 0) close(lock_);
}

bool CachedBuild::restore() const {
  if (lock_ < 0 || !fs::exists(entry_ + "/complete")) return false;
  for (const std::string& out : outputs_) {
    const fs::path to(out);
    if (to.has_parent_path()) fs::create_directories(to.parent_path());
    fs::copy_file(entry_ + "/" + out, to, fs::copy_options::overwrite_existing);
  }
  return true;
}

void CachedBuild::store() const {
  if (lock_ < 0) return;
  for (const std::string& out : outputs_) {
    const fs::path to = fs::path(entry_) / out;
    fs::create_directories(to.parent_path());
    fs::copy_file(out, to, fs::copy_options::overwrite_existing);
  }
  writeFile(entry_ + "/complete", "");
}
