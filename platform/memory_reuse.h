// How the C library's allocator treats large freed blocks.
//
// A pattern of a million needle drops keeps some 20 MB in a few arrays. By
// default the allocator hands blocks of that size back to the system when
// they are freed, so every pattern read after it (reopening, browsing
// machine data with preview, reading a pattern into the other layer) gets
// fresh pages and pays a page fault on the first touch of each one; reading
// such a pattern then costs several times the work of decoding it.
#pragma once

namespace sq5 {

// Lets the allocator keep up to kRetainedFreeMegabytes of freed memory for
// the next allocations and serve blocks of up to kLargestHeapBlockMegabytes
// from its heap instead of separate mappings. Called once at the start of
// every program that reads patterns; without effect where the C library has
// no such settings.
void KeepFreedMemoryForReuse();

// Grows the allocator's heap once by `megabytes` and asks the system to
// back that range with large pages where it can. For a program that builds
// a large pattern once and exits (the converter): each first touch of
// fresh memory is a page fault, and with 4 KB pages the faults of a large
// import cost as much as the import. Only what is touched is given memory,
// so the range may be generous. Call after KeepFreedMemoryForReuse; a range
// beyond kRetainedFreeMegabytes raises the trim threshold above it, so that
// the range stays.
void GrowHeapInLargePages(int megabytes = 48);

// The large-page heap for a program that reads a file of `inputBytes`
// into a pattern: kLargePageMegabytesPerInputMegabyte times the file (a
// plot's text grows most, some 40 times, into shapes and sewing), at
// least 48 MB and at most kLargestLargePageHeapMegabytes.
int LargePageHeapMegabytesFor(unsigned long long inputBytes);

inline constexpr int kRetainedFreeMegabytes = 64;
inline constexpr int kLargePageMegabytesPerInputMegabyte = 48;
inline constexpr int kLargestLargePageHeapMegabytes = 1024;
inline constexpr int kLargestHeapBlockMegabytes = 32;

}  // namespace sq5
