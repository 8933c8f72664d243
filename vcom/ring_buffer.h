// Byte queue between the pipes and the application's requests, one per
// direction, each guarded by its own spin lock.
#pragma once

#include "platform/wdm/kernel.h"

#include <cstddef>
#include <cstdint>

struct RingBuffer {
  sq5::wdm::SpinLock Lock;
  std::size_t Size;
  std::size_t Count;
  std::size_t ReadPos;
  std::size_t WritePos;  // may equal Size, meaning the start
  std::uint8_t* Storage;
};

void RingInit(RingBuffer* ring);
NTSTATUS RingAllocate(RingBuffer* ring, std::size_t size);
NTSTATUS RingResize(RingBuffer* ring, std::size_t size);
void RingFree(RingBuffer* ring);
void RingReset(RingBuffer* ring);
std::size_t RingPut(RingBuffer* ring, const std::uint8_t* source, std::size_t n);
std::size_t RingGet(std::uint8_t* destination, RingBuffer* ring, std::size_t n);

namespace sq5::vcom {
// Bytes held and storage size, read under the ring's lock.
std::size_t RingCount(RingBuffer* ring);
std::size_t RingSize(RingBuffer* ring);
}  // namespace sq5::vcom
