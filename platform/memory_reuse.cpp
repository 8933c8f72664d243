#include "platform/memory_reuse.h"

#include <cstdlib>  // defines __GLIBC__ on the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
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

}  // namespace sq5
