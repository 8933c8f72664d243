/*
 * Moves bytes through a circular buffer, splitting a copy in two where it crosses the end of the
 * storage. Count tells a full ring from an empty one, since the two positions can coincide in both
 * cases. RingInit has to come first because it sets up the lock, and RingAllocate or RingResize
 * must supply storage before bytes are accepted. RingPut and RingGet never wait: they move what
 * fits or what is there, and the caller must go by the count they return.
 */
#include "vcom/ring_buffer.h"

#include "platform/wdm/pool.h"
#include "vcom/device_extension.h"

#include <algorithm>
#include <cstring>

using namespace sq5::wdm;

namespace {
constexpr std::uint32_t kRingTag = PoolTag("circ");
}

// Storage is cleared without being freed, so the ring must not own any when this is called.
void RingInit(RingBuffer* ring) {
  InitSpinLock(ring->Lock, kLeafRank, "ring");
  ring->Size = ring->Count = ring->ReadPos = ring->WritePos = 0;
  ring->Storage = nullptr;
}

NTSTATUS RingAllocate(RingBuffer* ring, std::size_t size) {
  // The storage is allocated outside the lock; a ring that already had
  // storage gives it back first.
  auto* storage = static_cast<std::uint8_t*>(AllocatePool(sq5::vcom::g_PoolType, size, kRingTag));
  KIRQL old = AcquireSpinLock(ring->Lock);
  std::uint8_t* previous = ring->Storage;
  ring->Count = ring->ReadPos = ring->WritePos = 0;
  if (storage) {
    ring->Storage = storage;
    ring->Size = size;
  } else {
    // A failed allocation still gives up the old storage and its bytes; with a size of 0 the ring
    // then moves nothing.
    ring->Storage = nullptr;
    ring->Size = 0;
  }
  ReleaseSpinLock(ring->Lock, old);
  if (previous) FreePool(previous, kRingTag);
  return storage ? STATUS_SUCCESS : STATUS_INSUFFICIENT_RESOURCES;
}

// Grows the ring and keeps its bytes. The lock is held through allocation and copy, so no put or
// get can change the content in between; a failure leaves the ring as it was.
NTSTATUS RingResize(RingBuffer* ring, std::size_t size) {
  KIRQL old = AcquireSpinLock(ring->Lock);
  if (size < ring->Size) {
    ReleaseSpinLock(ring->Lock, old);
    return STATUS_INVALID_PARAMETER;
  }
  if (size == ring->Size) {
    ReleaseSpinLock(ring->Lock, old);
    return STATUS_SUCCESS;
  }
  auto* storage = static_cast<std::uint8_t*>(AllocatePool(sq5::vcom::g_PoolType, size, kRingTag));
  if (!storage) {
    ReleaseSpinLock(ring->Lock, old);
    return STATUS_INSUFFICIENT_RESOURCES;
  }
  std::uint8_t* previous = ring->Storage;
  if (previous) {
    // Unwraps the content to the start of the new storage. With a size of 8, ReadPos 6 and 5
    // bytes, 2 are copied from the end and 3 from the start, and WritePos becomes 5.
    const std::size_t first = std::min(ring->Count, ring->Size - ring->ReadPos);
    std::memcpy(storage, previous + ring->ReadPos, first);
    std::memcpy(storage + first, previous, ring->Count - first);
    ring->WritePos = ring->Count;
  } else {
    ring->Count = ring->WritePos = 0;
  }
  ring->ReadPos = 0;
  ring->Size = size;
  ring->Storage = storage;
  ReleaseSpinLock(ring->Lock, old);
  if (previous) FreePool(previous, kRingTag);
  return STATUS_SUCCESS;
}

void RingFree(RingBuffer* ring) {
  KIRQL old = AcquireSpinLock(ring->Lock);
  std::uint8_t* previous = ring->Storage;
  ring->Storage = nullptr;
  ring->Size = ring->Count = ring->ReadPos = ring->WritePos = 0;
  ReleaseSpinLock(ring->Lock, old);
  if (previous) FreePool(previous, kRingTag);
}

void RingReset(RingBuffer* ring) {
  KIRQL old = AcquireSpinLock(ring->Lock);
  ring->Count = ring->ReadPos = ring->WritePos = 0;
  ReleaseSpinLock(ring->Lock, old);
}

std::size_t RingPut(RingBuffer* ring, const std::uint8_t* source, std::size_t n) {
  if (n == 0) return 0;
  KIRQL old = AcquireSpinLock(ring->Lock);
  std::size_t m = 0;
  if (ring->Storage && ring->Count < ring->Size) {
    m = std::min(n, ring->Size - ring->Count);
    if (ring->WritePos >= ring->Size) ring->WritePos = 0;
    // With a size of 8, WritePos 6 and 5 bytes to store, 2 go to the end, 3 to the start, and
    // WritePos becomes 3.
    const std::size_t first = std::min(m, ring->Size - ring->WritePos);
    std::memcpy(ring->Storage + ring->WritePos, source, first);
    if (first == m) {
      ring->WritePos += first;
    } else {
      std::memcpy(ring->Storage, source + first, m - first);
      ring->WritePos = m - first;
    }
    ring->Count += m;
  }
  ReleaseSpinLock(ring->Lock, old);
  return m;
}

std::size_t RingGet(std::uint8_t* destination, RingBuffer* ring, std::size_t n) {
  if (n == 0) return 0;
  KIRQL old = AcquireSpinLock(ring->Lock);
  std::size_t m = 0;
  if (ring->Storage && ring->Count > 0) {
    m = std::min(n, ring->Count);
    // Like WritePos, ReadPos may rest at Size after a copy that ended exactly there.
    if (ring->ReadPos >= ring->Size) ring->ReadPos = 0;
    const std::size_t first = std::min(m, ring->Size - ring->ReadPos);
    std::memcpy(destination, ring->Storage + ring->ReadPos, first);
    if (first == m) {
      ring->ReadPos += first;
    } else {
      std::memcpy(destination + first, ring->Storage, m - first);
      ring->ReadPos = m - first;
    }
    ring->Count -= m;
  }
  ReleaseSpinLock(ring->Lock, old);
  return m;
}

namespace sq5::vcom {

// The value is a snapshot; a put or get may change it as soon as the lock is released.
std::size_t RingCount(RingBuffer* ring) {
  KIRQL old = AcquireSpinLock(ring->Lock);
  std::size_t n = ring->Count;
  ReleaseSpinLock(ring->Lock, old);
  return n;
}

std::size_t RingSize(RingBuffer* ring) {
  KIRQL old = AcquireSpinLock(ring->Lock);
  std::size_t n = ring->Size;
  ReleaseSpinLock(ring->Lock, old);
  return n;
}

}  // namespace sq5::vcom
