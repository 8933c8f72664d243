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

void GrowHeapInLargePages() {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
  // The heap grown once by kLargePageHeapMegabytes (the allocator's pad
  // on the next growth), and that range marked for large pages: the first
  // touch of each 2 MB then costs one fault instead of 512. Later growth
  // is ordinary.
  mallopt(M_TOP_PAD, kLargePageHeapMegabytes << 20);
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
#endif
}

}  // namespace sq5
