// Model objects live until the program ends by design, so leak reports at
// exit would only list them.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
