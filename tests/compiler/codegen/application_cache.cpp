// The run's cache of built applications. A key covers the commands (the
// compiler, its flags, the installation's paths) and every file of the
// generated sources (C/ and runtime/), from which the compile command also
// built the application library with the same flags; an entry is complete
// only once its marker is written, and a lock file keeps two tests from
// building one key at once. A compile's key covers the installation, its
// option file, tirva's arguments and the model files; its entry holds every
// file the compile wrote, with its output and status.
#include "application_cache.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "run_program.h"

namespace fs = std::filesystem;

namespace {

std::string hashKey(const std::string& text) {
  char key[64];
  std::snprintf(key, sizeof key, "%016zx-%zu", std::hash<std::string>{}(text), text.size());
  return key;
}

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
  return hashKey(text);
}

int lockEntry(const std::string& entry) {
  int fd = open((entry + ".lock").c_str(), O_CREAT | O_RDWR, 0644);
  if (fd >= 0) flock(fd, LOCK_EX);
  return fd;
}

// The regular files under the current directory with their modification
// times, sorted by path.
std::vector<std::pair<std::string, long long>> filesHere() {
  std::vector<std::pair<std::string, long long>> files;
  for (const auto& e : fs::recursive_directory_iterator("."))
    if (e.is_regular_file())
      files.emplace_back(e.path().lexically_relative(".").string(),
                         static_cast<long long>(e.last_write_time().time_since_epoch().count()));
  std::sort(files.begin(), files.end());
  return files;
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

CachedCompile::CachedCompile(const std::string& cache, const std::string& installation,
                             const std::vector<std::string>& args, const std::vector<std::string>& modelFiles) {
  std::string text = "compile\x1f" + installation + '\x1f' + readFile(installation + "/.qorconf") + '\n';
  for (const std::string& a : args) text += a + '\x1f';
  text += '\n';
  for (const std::string& f : modelFiles) {
    const std::string body = readFile(f);
    text += f + '\0' + std::to_string(body.size()) + '\0' + body;
  }
  entry_ = cache + "/compile-" + hashKey(text);
  lock_ = lockEntry(entry_);
  before_ = filesHere();
}

CachedCompile::~CachedCompile() {
  if (lock_ >= 0) close(lock_);
}

bool CachedCompile::restore(ProgramRun& run) const {
  if (lock_ < 0 || !fs::exists(entry_ + "/complete")) return false;
  const fs::path files = fs::path(entry_) / "files";
  for (const auto& e : fs::recursive_directory_iterator(files)) {
    if (!e.is_regular_file()) continue;
    const fs::path to = e.path().lexically_relative(files);
    if (to.has_parent_path()) fs::create_directories(to.parent_path());
    fs::copy_file(e.path(), to, fs::copy_options::overwrite_existing);
  }
  run.status = std::stoi(readFile(entry_ + "/status"));
  run.out = readFile(entry_ + "/out");
  run.err = readFile(entry_ + "/err");
  return true;
}

void CachedCompile::store(const ProgramRun& run) const {
  if (lock_ < 0) return;
  const fs::path files = fs::path(entry_) / "files";
  fs::create_directories(files);
  for (const auto& f : filesHere()) {
    if (std::binary_search(before_.begin(), before_.end(), f)) continue;
    const fs::path to = files / f.first;
    fs::create_directories(to.parent_path());
    fs::copy_file(f.first, to, fs::copy_options::overwrite_existing);
  }
  writeFile(entry_ + "/status", std::to_string(run.status));
  writeFile(entry_ + "/out", run.out);
  writeFile(entry_ + "/err", run.err);
  writeFile(entry_ + "/complete", "");
}
