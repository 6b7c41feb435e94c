// Compiles, once for every program that links the runtime's core library,
// the container instances that generated classes refer to instead of
// compiling their own (container_instances.h).
#include "container_instances.h"

#if defined(__GLIBCXX__)
TIRVA_CONTAINER_INSTANCES()
#endif
