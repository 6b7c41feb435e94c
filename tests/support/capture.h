// Runs a piece of code and returns what it printed on the standard output or
// the standard error stream, so tests can compare texts byte for byte.
#pragma once

#include <functional>
#include <string>

std::string captureStdout(const std::function<void()>& body);
std::string captureStderr(const std::function<void()>& body);
