// What a data file's name reaches, told before the file is opened: a name
// inside disp/, obs/ or inp/ may be a symbolic link that leads elsewhere
// (writing through it would overwrite or create a file out of the folder),
// or a file that is no regular file (opening a FIFO blocks until another
// process opens its other end; a folder reads as an empty file). The
// application's openers and the model compiler's execute share these.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

// The folder part of path, up to its last '/' ("disp/" of "disp/a.dsp"),
// or "./" for a name without one.
std::string vkFolderOf(const std::string& path);

// The file that opening path for writing reaches, following every symbolic
// link (a dangling one to the file that the open would create), as an
// absolute path whose folders hold no link. False when it cannot be told,
// with the reason in why (a loop of links, a folder that is not there).
// linked tells whether a link was followed.
bool vkWriteTarget(const std::string& path, std::string& target, std::string& why, bool& linked);

// "a folder", "a FIFO", "a character device", "a block device", "a
// socket", "a symbolic link", or "" for a regular file.
const char* vkFileKindName(mode_t mode);

// Why the data file path (of the given kind: "Display", "Mode", "Input",
// "Measure", "Scenario") may not be written or read, or "" when it may
// (the open then reports what it finds): it leads out of its folder through symbolic
// links, it is one of modelFiles (same device and inode), or it is there
// and is not a regular file. The reason is a whole message, without its
// line end.
std::string vkOutputRefusal(const char* kind, const std::string& path, const std::vector<std::string>& modelFiles);

// Opens path for reading without blocking on a FIFO. Null when the open
// failed (errno tells why; *kind null) or when the file is not a regular
// one (*kind its vkFileKindName; nothing of it was read).
FILE* vkOpenForReading(const std::string& path, const char** kind);

// Opens the file that writing path reaches (vkWriteTarget), creating it
// when it is not there, without blocking on a FIFO, and empties it only
// once it is known to be a regular file. Null as vkOpenForReading says.
FILE* vkOpenForWriting(const std::string& path, const char** kind);
