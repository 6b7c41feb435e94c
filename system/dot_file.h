// Private to the Graphviz writers: one place that turns a name into a file
// and writes a whole text into it.
#pragma once

#include <string>

// Creates "<name>.dot" anew in the current folder (tirva_openOwnFile: a
// link or file at that name is replaced, never written through) and writes
// text into it whole. The name is used as data only. Returns false, after a message on the standard error
// stream that names the file and the reason, when the file cannot be written.
bool writeDotFile(std::string const& name, std::string const& text);
