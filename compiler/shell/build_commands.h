// Child processes of the compile command: command lines as vectors of words.
#pragma once

#include <string>
#include <vector>

// The words joined by single blanks, as the command is printed.
std::string commandText(const std::vector<std::string>& args);
// Runs args[0] (looked up in PATH) with args, after printing the command
// line when echo is set; true when it exited with status 0.
bool runBuildCommand(const std::vector<std::string>& args, bool echo);
