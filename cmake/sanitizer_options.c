// The sanitizers' options and the leaks they let pass, built into every program of the
// sanitizer build: a test run by ctest, by hand or by a script checks the same way, and
// the same options in the environment still win. Left uninstrumented, as the sanitizers
// read these before they are ready.

#define UNCHECKED __attribute__((no_sanitize("address", "undefined"), used, visibility("default")))

// The tests start programs with a library preloaded before the sanitizer's runtime (a
// stand-in for an SDL that cannot be loaded), which it allows.
UNCHECKED const char* __asan_default_options(void) {
    return "detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:"
           "verify_asan_link_order=0";
}

// A report of undefined behaviour stops the program as an address report does, by SIGABRT
// (status 134 in a shell): it cannot pass for the game's own failure status 1. (GCC links
// the two sanitizers' runtimes apart, each with its own options.)
UNCHECKED const char* __ubsan_default_options(void) { return "print_stacktrace=1:halt_on_error=1:abort_on_error=1"; }

UNCHECKED const char* __lsan_default_options(void) { return "print_suppressions=0"; }

// Allocations that system libraries keep until the process ends.
UNCHECKED const char* __lsan_default_suppressions(void) {
    return "leak:libdbus-1.so\n"
           "leak:libasound.so\n";
}
