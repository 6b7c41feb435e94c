// Drives the definition passes as the application parser does: every test
// starts from empty model state, writes its definition files in the
// current directory, declares instances (variables pass) and binds them
// (behaviour pass).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Comp.h"
#include "child_run.h"

class DefPassTest : public ::testing::Test {
 public:
  void SetUp() override;
  static void write(const std::string& file, const std::string& text);
  // A definition file <type>.def of one component with these sections.
  static void writeDef(const std::string& type, const std::string& interface,
                       const std::string& vardef, const std::string& rules,
                       const std::string& transitions);
  Comp* declare(const std::string& type, const std::string& var);
  void bind(const std::string& var, const std::vector<std::string>& args);

 public:
  // The same, for helpers outside the fixture.
  Comp* declareOnly(const std::string& type, const std::string& var) { return declare(type, var); }
  void bindOnly(const std::string& var, const std::vector<std::string>& a) { bind(var, a); }
};

// Runs body in a child and expects a fatal report of message at line.
void expectFatal(const std::function<void()>& body, const std::string& message, long line);
