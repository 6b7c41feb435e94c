// The compiler's whole-program test fixture: model files to a built
// application, through the installed tirva and the build script it writes.
#include "compile_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "application_cache.h"
#include "output_text.h"
#include "test_installation.h"

namespace fs = std::filesystem;

const std::string HOST = TIRVA_HOST_TYPE;

void CompileCommand::SetUp() {
  tirvadir_ = testInstallation("codegen");
  const std::string example = THERM_EXAMPLE_DIR;
  for (const char* f : {"therm.mdl", "room.def", "therm.def"})
    fs::copy_file(example + "/" + f, f, fs::copy_options::overwrite_existing);
  for (const char* d : {"tmp", "bin", "C", "runtime", "fig"}) fs::create_directory(d);
}

ProgramRun CompileCommand::tirva(const std::string& input) {
  setenv("TIRVADIR", tirvadir_.c_str(), 1);
  ProgramRun r = runProgram(tirvadir_ + "/bin/" + HOST + "/tirva", {"therm.mdl"}, input);
  unsetenv("TIRVADIR");
  return r;
}

std::string CompileCommand::installationWithOptions(const std::string& options) {
  fs::create_directory("optdir");
  for (const auto& e : fs::directory_iterator(tirvadir_))
    if (e.path().filename() != ".qorconf")
      fs::create_symlink(e.path(), fs::path("optdir") / e.path().filename());
  writeFile("optdir/.qorconf", options);
  return fs::current_path().string() + "/optdir";
}

ProgramRun CompileCommand::tirvaOn(const std::string& dir, const std::vector<std::string>& args,
                                   const std::string& input) {
  setenv("TIRVADIR", dir.c_str(), 1);
  ProgramRun r = runProgram(dir + "/bin/" + HOST + "/tirva", args, input);
  unsetenv("TIRVADIR");
  return r;
}

std::string CompileCommand::generatedWarnings(const std::string& dir, const std::string& appli) {
  std::vector<std::string> sources = {"runtime/" + appli + "_rt.cpp"};
  for (const auto& e : fs::directory_iterator("C"))
    if (e.path().extension() == ".cpp") sources.push_back(e.path().string());
  std::sort(sources.begin(), sources.end());
  std::string found;
  for (const std::string& src : sources) {
    ProgramRun b = runProgram(TIRVA_CXX,
                              {"-O2", "-Wall", "-Wextra", "-Wno-deprecated", "-I" + dir + "/include",
                               "-I" + dir + "/system", "-I" + dir + "/itms", "-I" + dir + "/behav", "-c", src,
                               "-o", "/dev/null"},
                              "");
    if (b.status != 0 || !b.err.empty()) found += src + ":\n" + b.err;
  }
  return found;
}

ProgramRun CompileCommand::compileModel(const std::string& dir, const std::string& from,
                                        const std::vector<std::string>& files,
                                        const std::vector<std::string>& words) {
  for (const std::string& f : files) fs::copy_file(from + "/" + f, f, fs::copy_options::overwrite_existing);
  for (const char* d : {"tmp", "bin", "C", "runtime", "fig"}) fs::create_directory(d);
  std::vector<std::string> args = words;
  args.push_back(files[0]);
  setenv("TIRVADIR", dir.c_str(), 1);
  ProgramRun r = runProgram(dir + "/bin/" + HOST + "/tirva", args, "compile\nquit\n");
  unsetenv("TIRVADIR");
  return r;
}

void CompileCommand::buildFromScript(const std::string& file, const std::string& from,
                                     const std::string& to) {
  std::string script = readFile(file);
  std::vector<std::string> lines;
  for (std::string::size_type at = 0, nl; (nl = script.find('\n', at)) != std::string::npos; at = nl + 1)
    if (nl > at && script[at] != '#') lines.push_back(script.substr(at, nl - at));
  ASSERT_EQ(lines.size(), 2u) << script;
  std::vector<std::string> ran;
  std::vector<std::vector<std::string>> commands;
  for (std::string& line : lines) {
    if (!from.empty()) {
      std::string::size_type at = line.find(from);
      if (at == std::string::npos) continue;
      line.replace(at, from.size(), to);
    }
    std::vector<std::string> words;
    for (std::string::size_type at = 0, sp; at < line.size(); at = sp + 1) {
      sp = line.find(' ', at);
      if (sp == std::string::npos) sp = line.size();
      if (sp > at) words.push_back(line.substr(at, sp - at));
    }
    // The script's compiler gives way to this build's. The start-up unit
    // compiles with the script's own flags, as the compile command builds
    // the generated classes (the sanitizers instrumenting it made its
    // compile four times dearer), and reads its headers as they are (read
    // precompiled, its compile cost more processor time with the tests
    // running side by side, each paging in a 34 MB header); the link takes
    // the sanitizer runtime of the installed libraries, whose checks all
    // run, and the faster linker of the test build (the tests of the link
    // line itself keep the default one) on one thread, position-dependent
    // as the test build's programs are, which start without relocating
    // themselves.
    words[0] = TIRVA_CXX;
    if (std::find(words.begin(), words.end(), "-c") == words.end())
      for (const char* flag : {TIRVA_FAST_LINK, TIRVA_LINK_THREADS, TIRVA_FIXED_LINK, TIRVA_LINK_FLAGS})
        if (*flag != '\0') words.insert(words.begin() + 1, flag);
    ran.push_back(line);
    commands.push_back(words);
  }
  // The whole script from the application's own files goes through the
  // run's cache; a part of it (from) reads what an earlier build left.
  const std::string cache = from.empty() ? sharedApplicationCache() : "";
  std::unique_ptr<CachedBuild> cached;
  if (!cache.empty()) {
    cached = std::make_unique<CachedBuild>(cache, commands);
    if (cached->restore()) return;
  }
  for (size_t i = 0; i < commands.size(); ++i) {
    ProgramRun b = runProgram(commands[i][0], std::vector<std::string>(commands[i].begin() + 1, commands[i].end()), "");
    ASSERT_EQ(b.status, 0) << ran[i] << "\n" << b.out << b.err;
  }
  if (cached) cached->store();
}

void CompileCommand::buildModel(const std::string& folder, const std::vector<std::string>& files,
                                const std::vector<std::string>& words) {
  const std::string from = std::string(MODELS_DIR) + "/" + folder;
  const std::string name = files[0].substr(0, files[0].rfind('.'));
  // A model compiled by another test of the run with the same installation
  // and words is copied from the run's cache, with what its compile wrote.
  const std::string cache = sharedApplicationCache();
  std::unique_ptr<CachedCompile> cached;
  ProgramRun r;
  if (!cache.empty()) {
    std::vector<std::string> sources;
    for (const std::string& f : files) sources.push_back(from + "/" + f);
    std::vector<std::string> args = words;
    args.push_back(files[0]);
    cached = std::make_unique<CachedCompile>(cache, tirvadir_, args, sources);
  }
  if (!cached || !cached->restore(r)) {
    r = compileModel(tirvadir_, from, files, words);
    if (cached && r.status == 0) cached->store(r);
  }
  ASSERT_NE(r.out.find("Application \"" + name + "\" compiled.\n"), std::string::npos) << r.out << r.err;
  buildFromScript(name + ".build");
  for (const char* d : {"inp", "obs", "disp"}) fs::create_directory(d);
}

void CompileCommand::buildWrittenModel(const std::string& name,
                                       const std::vector<std::pair<std::string, std::string>>& files) {
  for (const char* d : {"tmp", "bin", "C", "runtime", "fig", "inp", "obs", "disp"}) fs::create_directories(d);
  for (const auto& f : files) writeFile(f.first, f.second);
  ProgramRun r = tirvaOn(tirvadir_, {name + ".mdl"}, "compile\nquit\n");
  ASSERT_NE(r.out.find("Application \"" + name + "\" compiled.\n"), std::string::npos)
      << tail(r.out) << r.err;
  buildFromScript(name + ".build");
}
