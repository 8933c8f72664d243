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

#if defined(__SANITIZE_ADDRESS__)  // GCC
#define SQ5_TEST_ASAN 1
#elif defined(__has_feature)  // clang
#if __has_feature(address_sanitizer)
#define SQ5_TEST_ASAN 1
#endif
#endif

#ifdef SQ5_TEST_ASAN
#include <dlfcn.h>
#include <sanitizer/lsan_interface.h>

// Qt's font database starts the font configuration library once per
// process (FcInit), which keeps a few blocks of the configuration files it
// parsed unreachable for the rest of the process. Read with the leak check
// off, they are not reported at exit; otherwise the report, though
// suppressed, needs its stacks symbolized, which costs a Qt test about a
// fifth of a second of CPU at every exit. The program exports this name
// (sq5_test_suite), so that Qt's call comes here first.
extern "C" int FcInit() {
  using Init = int (*)();
  static const Init next = reinterpret_cast<Init>(dlsym(RTLD_NEXT, "FcInit"));
  if (next == nullptr) return 0;
  __lsan_disable();
  const int started = next();
  __lsan_enable();
  return started;
}
#endif
#endif
