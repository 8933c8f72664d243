// Tagged allocations of the kernel stand-in, with a leak check.
#pragma once

#include "platform/wdm/ntstatus.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum POOL_TYPE { NonPagedPool = 0, PagedPool = 1, NonPagedPoolNx = 512 };

// Four-character tags, written as they read ("circ").
constexpr std::uint32_t PoolTag(const char (&s)[5]) {
  return std::uint32_t(std::uint8_t(s[0])) | std::uint32_t(std::uint8_t(s[1])) << 8 |
         std::uint32_t(std::uint8_t(s[2])) << 16 | std::uint32_t(std::uint8_t(s[3])) << 24;
}

namespace sq5::wdm {

// Zeroed storage; nullptr when the site "pool:<tag>" has a fault injected.
void* AllocatePool(POOL_TYPE type, std::size_t size, std::uint32_t tag);
void FreePool(void* p, std::uint32_t tag);
// Frees with whatever tag the block has.
void FreePoolAnyTag(void* p);

struct Allocation {
  POOL_TYPE type;
  std::size_t size;
  std::string tag;
};
// Blocks not freed yet.
std::vector<Allocation> OutstandingAllocations();
std::string TagName(std::uint32_t tag);
// Every allocation made since the reset, in order (type and tag).
std::vector<Allocation> AllocationHistory();

// The system version the driver asks about (default: a current one).
void SetSystemVersion(std::uint32_t ntddi);
bool IsNtDdiVersionAvailable(std::uint32_t ntddi);

}  // namespace sq5::wdm
