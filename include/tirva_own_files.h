// Files a program names itself (the bench files, the trajectory graphs; for
// the model compiler also its generated classes, start-up files, library
// and build script): written in their folder only, each a new file.
// Whatever stands at such a name, a symbolic link (even one leading out of
// the folder) or a file linked elsewhere too, is removed first and never
// written through: the file it led to stays as it was. A folder, a FIFO or
// any other kind of file at the name is refused with the reason, and never
// opened, so that nothing waits on it.
#pragma once

#include <cstdio>
#include <streambuf>
#include <string>

// Removes the symbolic link or regular file at name, so that a new file
// can be made there (by this program or by a tool it runs). True when
// nothing stands there afterwards; false with the reason in why when
// something else stands there (it is left) or the removal fails.
bool tirva_clearOwnFile(const std::string& name, std::string& why);

// Removes what stands at name (a name of the current folder, or a path
// whose last part is the file's name) as tirva_clearOwnFile does and
// creates a new empty file there, never following a link at that last part
// (one that appears in between makes the creation fail). Returns its
// descriptor, or -1 with the reason in why.
int tirva_createOwnFile(const std::string& name, std::string& why);

// The same as a stream for writing; null with the reason in why.
FILE* tirva_openOwnFile(const std::string& name, std::string& why);

// Makes the file at name anew (tirva_openOwnFile) with text as its whole
// content and, when mode is not 0, those permission bits exactly (set on
// the file made, whatever the umask); false with the reason in why when it
// cannot be made or written.
bool tirva_writeOwnFile(const std::string& name, const std::string& text, std::string& why, unsigned mode = 0);

// The buffer of a bench file made anew at name, for a stream that lives as
// long as the program; null, after a message on the standard error stream
// that names the file and the reason, when it cannot be made (the stream
// then writes nothing).
std::streambuf* tirva_benchFileBuffer(const char* name);

// Opens again, with the open flags given (O_RDONLY, or O_WRONLY|O_APPEND),
// a file this program made at name earlier: only a regular file of that one
// name is opened; a symbolic link, a second name of a file, a folder, a
// FIFO or anything else standing there now is refused with the reason, and
// nothing waits on it. Returns the descriptor, or -1 with the reason in why.
int tirva_reopenOwnFile(const std::string& name, int flags, std::string& why);

// tirva_reopenOwnFile for appending, as a stream; null with the reason in
// why.
FILE* tirva_appendOwnFile(const std::string& name, std::string& why);
