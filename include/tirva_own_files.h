// Files the application names itself (the bench files, the trajectory
// graphs): written in the current folder only, each a new file. Whatever
// stands at such a name, a symbolic link (even one leading out of the
// folder) or a file linked elsewhere too, is removed first and never
// written through: the file it led to stays as it was.
#pragma once

#include <cstdio>
#include <string>

// Removes the symbolic link or regular file at name (a name of the current
// folder, or a path whose last part is the file's name) and creates a new
// empty file there, never following a link at that last part (one that
// appears in between makes the creation fail). Returns its
// descriptor, or -1 with the reason in why (anything else at the name, such
// as a folder, is left and refused).
int tirva_createOwnFile(const std::string& name, std::string& why);

// The same as a stream for writing; null with the reason in why.
FILE* tirva_openOwnFile(const std::string& name, std::string& why);
