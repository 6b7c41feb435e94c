// The trace of work done ahead of its turn: what the process writes on its
// standard output and error meanwhile is held, and written out at the
// work's turn, so that both read as if the work had been done there. If the
// program ends while a work runs, what it wrote is written out, after the
// texts held before it that wait for their turn; texts that still wait
// when the program ends elsewhere had no turn, and are not written.
#pragma once

#include <cstddef>
#include <functional>

// Runs work with the standard output and error held; returns the number
// of what it wrote.
size_t tirva_holdTrace(const std::function<void()>& work);
// Writes out what the work numbered `held` wrote (once; a number already
// written or dropped is none).
void tirva_writeHeldTrace(size_t held);
// Drops what the work numbered `held` wrote.
void tirva_dropHeldTrace(size_t held);
