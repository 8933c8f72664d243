// Runs a piece of work in a child process under a memory limit and reports
// how much memory it took: a reader that sizes its arrays by counts a file
// merely claims shows here, whether it fails or not.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#if defined(__SANITIZE_ADDRESS__)
#define SQ5_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SQ5_TEST_ADDRESS_SANITIZER 1
#endif
#endif

namespace sq5test {

// The resident size the process has reached at most, in MB.
inline long PeakResidentMb() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

// Runs `work` in a child process whose address space may grow by at most
// `limitMb` (setrlimit; under AddressSanitizer, whose shadow memory takes
// more address space than any limit allows, the growth of the resident
// size is checked instead). Returns the value of `work` (0 to 99), 100 when
// the work took more than the limit, -1 when the child crashed or the
// allocation failed with an abort.
inline int RunWithMemoryLimit(long limitMb, const std::function<int()>& work) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    const long before = PeakResidentMb();
#ifndef SQ5_TEST_ADDRESS_SANITIZER
    struct rlimit current {};
    getrlimit(RLIMIT_AS, &current);
    // The address space in use now, from the kernel's count of pages.
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    const rlim_t limit = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) +
                         static_cast<rlim_t>(limitMb) * 1024 * 1024;
    struct rlimit capped = {limit, current.rlim_max};
    setrlimit(RLIMIT_AS, &capped);
#endif
    int result = 0;
    try {
      result = work();
    } catch (...) {
      _exit(101);
    }
    _exit(PeakResidentMb() - before > limitMb ? 100 : result);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  const int code = WEXITSTATUS(status);
  return code == 101 ? -1 : code;
}

}  // namespace sq5test
