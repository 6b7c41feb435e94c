// Live heap bytes, for the tests that check that a release gives back every
// block it owned. The count is the same in every build type: under
// AddressSanitizer its allocator keeps it, elsewhere heap_count.cpp does.
#pragma once

// Bytes held by the live heap blocks of the process.
long heapBytes();
// What heapBytes counts for the live block p.
long heapBlockBytes(const void* p);
// Blocks handed out since the program started (malloc, calloc, the aligned
// forms and every block a realloc makes), for the measures of how many
// allocations an operation costs.
long heapAllocations();
