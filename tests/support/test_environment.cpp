// Linked into every test executable: the run-time options of the
// sanitizers, and the offscreen platform for Qt suites, set from inside the
// program so that they hold however the test is started (ctest, a debugger,
// or by hand).
#include <cstdlib>

extern "C" {

// Read by the sanitizer runtimes at start-up, when they are linked in.
const char *__asan_default_options() { return "detect_leaks=1"; }
const char *__ubsan_default_options() { return "print_stacktrace=1"; }

}

#ifdef SQ5_QT_TEST
namespace {
// Runs before main(), so before any QApplication is made; an explicit
// QT_QPA_PLATFORM in the environment still wins.
const int offscreen = setenv("QT_QPA_PLATFORM", "offscreen", 0);
} // namespace
#endif
