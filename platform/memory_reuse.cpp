#include "platform/memory_reuse.h"

#include <cstdlib>  // defines __GLIBC__ on the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#endif

namespace sq5 {

void KeepFreedMemoryForReuse() {
#if defined(__GLIBC__)
  // Both settings together: setting one switches off the allocator's own
  // adjustment of the other.
  mallopt(M_MMAP_THRESHOLD, kLargestHeapBlockMegabytes << 20);
  mallopt(M_TRIM_THRESHOLD, kRetainedFreeMegabytes << 20);
#endif
}

int LargePageHeapMegabytesFor(unsigned long long inputBytes) {
  const unsigned long long megabytes = inputBytes / 1024 * kLargePageMegabytesPerInputMegabyte / 1024;
  if (megabytes < 48) return 48;
  return megabytes > kLargestLargePageHeapMegabytes ? kLargestLargePageHeapMegabytes : static_cast<int>(megabytes);
}

void GrowHeapInLargePages(int megabytes) {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
  if (megabytes <= 0) return;
  if (megabytes > kLargestLargePageHeapMegabytes) megabytes = kLargestLargePageHeapMegabytes;
  // Freed memory at the top beyond the trim threshold goes back to the
  // system: the threshold above the range keeps it.
  if (megabytes >= kRetainedFreeMegabytes) mallopt(M_TRIM_THRESHOLD, (megabytes + 16) << 20);
  // The heap grown once by `megabytes` (the allocator's pad on the next
  // growth), and that range marked for large pages: the first touch of
  // each 2 MB then costs one fault instead of 512. Later growth is
  // ordinary.
  mallopt(M_TOP_PAD, megabytes << 20);
  char* const before = static_cast<char*>(sbrk(0));
  void* volatile probe = malloc(size_t{1} << 20);  // volatile: not elided with its free
  char* const after = static_cast<char*>(sbrk(0));
  free(probe);
  mallopt(M_TOP_PAD, 128 << 10);  // the allocator's default
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t from = (reinterpret_cast<uintptr_t>(before) + page - 1) & ~(page - 1);
  const uintptr_t to = reinterpret_cast<uintptr_t>(after) & ~(page - 1);
  if (before != reinterpret_cast<char*>(-1) && to > from)
    madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)megabytes;
#endif
}

}  // namespace sq5
