// The compiler of this build as the installed tirva calls it, written as a
// shell script: compilations as they are; a link gets the sanitizer flags
// that the installed libraries were built with, or, with TIRVA_TEST_STANDIN
// set, becomes a copy of that file at the link's output. TIRVA_CXX and
// TIRVA_LINK_FLAGS come from the test's build.
#pragma once

#include <string>

inline std::string cxxWrapperScript() {
  return std::string(
             "#!/bin/sh\n"
             "for a in \"$@\"; do\n"
             "  if [ \"$a\" = -c ]; then exec ") +
         TIRVA_CXX +
         " \"$@\"; fi\n"
         "done\n"
         "if [ -n \"$TIRVA_TEST_STANDIN\" ]; then\n"
         "  prev=\n"
         "  for a in \"$@\"; do\n"
         "    if [ \"$prev\" = -o ]; then rm -f \"$a\"; exec cp \"$TIRVA_TEST_STANDIN\" \"$a\"; fi\n"
         "    prev=$a\n"
         "  done\n"
         "fi\n"
         "exec " +
         TIRVA_CXX + " " + TIRVA_LINK_FLAGS + " \"$@\"\n";
}
