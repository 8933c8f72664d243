// The arena of SmallVector's heap blocks (see small_vector.h).
#include "kernel/small_vector.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/spin_lock.h"

#if defined(__SANITIZE_ADDRESS__)
#define SQ5_ARRAY_ARENA_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SQ5_ARRAY_ARENA_OFF 1
#endif
#endif

namespace sq5 {
namespace {

#if defined(SQ5_ARRAY_ARENA_OFF)
constexpr bool kArenaByDefault = false;
#else
constexpr bool kArenaByDefault = true;
#endif

constexpr size_t kAlign = 8;

// A chunk begins with the count of its users: the blocks cut from it not
// yet freed. While the chunk is its arena's newest, the count holds
// instead as many as the chunk could ever give out (Reserved) and the
// arena counts its cuts beside it, without an atomic step each; the two
// are settled when the arena leaves the chunk.
struct ChunkHead {
  std::atomic<size_t> users;
  size_t cut;  // blocks cut while the chunk is the arena's newest
};
constexpr size_t kChunkHeadBytes = (sizeof(ChunkHead) + kAlign - 1) / kAlign * kAlign;

// More than the blocks (of 16 bytes at least) a chunk can hold.
constexpr size_t Reserved(size_t chunkBytes) { return chunkBytes / 8; }

thread_local ArrayArena* t_openArena = nullptr;

// The chunks in use, by address, to find a block's chunk without reading
// the block (a pattern's arrays are freed long after they were read, out
// of the cache). Chunks are not aligned to their size: aligned blocks from
// the heap leave gaps beside them that the heap's large pages make resident.
struct ChunkRange {
  uintptr_t start;
  uintptr_t end;
};
// Sorted by start. (Made on first use and never destroyed: arrays may be
// made before main and freed at the program's exit.)
std::vector<ChunkRange>& Chunks() {
  static auto* chunks = new std::vector<ChunkRange>;
  return *chunks;
}
std::atomic<bool> g_chunksBusy{false};  // chunks are freed on any thread

// Holds the table of chunks.
class ChunkTableLock : sq5::SpinLockGuard {
 public:
  ChunkTableLock() : SpinLockGuard(g_chunksBusy) {}
};

bool AddChunk(unsigned char* chunk, size_t bytes) noexcept {
  const uintptr_t start = reinterpret_cast<uintptr_t>(chunk);
  ChunkTableLock lock;
  std::vector<ChunkRange>& chunks = Chunks();
  auto at = std::upper_bound(chunks.begin(), chunks.end(), start,
                             [](uintptr_t a, const ChunkRange& r) { return a < r.start; });
  try {
    chunks.insert(at, ChunkRange{start, start + bytes});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// The entry of the chunk that holds address (one there is).
std::vector<ChunkRange>::iterator ChunkHolding(uintptr_t address) {
  std::vector<ChunkRange>& chunks = Chunks();
  auto after = std::upper_bound(chunks.begin(), chunks.end(), address,
                                [](uintptr_t a, const ChunkRange& r) { return a < r.start; });
  return after - 1;
}

unsigned char* ChunkOf(const unsigned char* block) noexcept {
  ChunkTableLock lock;
  return reinterpret_cast<unsigned char*>(ChunkHolding(reinterpret_cast<uintptr_t>(block))->start);
}

void ReleaseChunk(unsigned char* chunk, size_t users = 1) noexcept {
  auto* head = reinterpret_cast<ChunkHead*>(chunk);
  if (head->users.fetch_sub(users, std::memory_order_acq_rel) == users) {
    {
      ChunkTableLock lock;
      Chunks().erase(ChunkHolding(reinterpret_cast<uintptr_t>(chunk)));
    }
    head->~ChunkHead();
    ::operator delete(chunk);
  }
}

// The blocks freed on this thread within a FreeRun not yet taken off their
// chunk's count: `count` blocks of the chunk at [start, end). (They keep
// the chunk in use, so its range stays valid while count > 0.)
struct PendingFrees {
  int runs = 0;  // FreeRuns open
  uintptr_t start = 0, end = 0;
  size_t count = 0;
};
thread_local PendingFrees t_frees;

void SettleFrees() noexcept {
  if (t_frees.count == 0) return;
  const size_t count = t_frees.count;
  t_frees.count = 0;
  ReleaseChunk(reinterpret_cast<unsigned char*>(t_frees.start), count);
}

}  // namespace

ArrayArena::FreeRun::FreeRun() noexcept { ++t_frees.runs; }

ArrayArena::FreeRun::~FreeRun() {
  if (--t_frees.runs == 0) SettleFrees();
}

ArrayArena::ArrayArena() : ArrayArena(kArenaByDefault) {}

ArrayArena::ArrayArena(bool enabled) {
  if (!enabled) return;
  open_ = true;
  outer_ = t_openArena;
  t_openArena = this;
}

ArrayArena::~ArrayArena() {
  if (!open_) return;
  t_openArena = outer_;
  LeaveChunk();
}

bool ArrayArena::OpenByDefault() { return kArenaByDefault; }

size_t ArrayArena::LiveChunks() {
  ChunkTableLock lock;
  return Chunks().size();
}

void ArrayArena::LeaveChunk() noexcept {
  if (chunk_ == nullptr) return;
  unsigned char* chunk = chunk_;
  chunk_ = nullptr;
  ReleaseChunk(chunk, Reserved(chunkBytes_) - reinterpret_cast<ChunkHead*>(chunk)->cut);
}

unsigned char* ArrayArena::Cut(size_t bytes) noexcept {
  bytes = (bytes + kAlign - 1) / kAlign * kAlign;
  asked_ += bytes;
  if (chunk_ == nullptr || chunkBytes_ - used_ < bytes) {
    size_t chunkBytes = kFirstChunkBytes;  // of a new chunk
    while (chunkBytes < kLargestChunkBytes && 2 * chunkBytes <= asked_ / 8) chunkBytes *= 2;
    if (bytes > chunkBytes / 8) return nullptr;  // a block of its own
    auto* chunk = static_cast<unsigned char*>(::operator new(chunkBytes, std::nothrow));
    if (chunk == nullptr) return nullptr;
    if (!AddChunk(chunk, chunkBytes)) {
      ::operator delete(chunk);
      return nullptr;
    }
    new (chunk) ChunkHead{{Reserved(chunkBytes)}, 0};
    ++chunks_;
    LeaveChunk();
    chunk_ = chunk;
    chunkBytes_ = chunkBytes;
    used_ = kChunkHeadBytes;
  } else if (bytes > chunkBytes_ / 8) {
    return nullptr;
  }
  unsigned char* block = chunk_ + used_;
  ++reinterpret_cast<ChunkHead*>(chunk_)->cut;
  used_ += bytes;
  return block;
}

unsigned char* ArrayArena::NewBlock(size_t bytes, unsigned* origin) noexcept {
  if (t_openArena != nullptr) {
    if (unsigned char* block = t_openArena->Cut(bytes)) {
      *origin = 1;
      return block;
    }
  }
  *origin = 0;
  return static_cast<unsigned char*>(::operator new(bytes, std::nothrow));
}

void ArrayArena::DeleteBlock(unsigned char* block, unsigned origin) noexcept {
  if (origin == 0) {
    ::operator delete(block);
  } else if (t_frees.runs > 0) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    if (t_frees.count > 0 && address >= t_frees.start && address < t_frees.end) {
      ++t_frees.count;
      return;
    }
    SettleFrees();
    ChunkTableLock lock;
    const ChunkRange& range = *ChunkHolding(address);
    t_frees.start = range.start;
    t_frees.end = range.end;
    t_frees.count = 1;
  } else {
    ReleaseChunk(ChunkOf(block));
  }
}

}  // namespace sq5
