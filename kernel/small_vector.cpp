// The arena of SmallVector's heap blocks (see small_vector.h).
#include "kernel/small_vector.h"

#include <atomic>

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

// The size of the chunks of an origin (1-7, see ArrayArena::NewBlock).
constexpr size_t ChunkBytes(unsigned origin) { return ArrayArena::kFirstChunkBytes << (origin - 1); }
static_assert(ChunkBytes(7) == ArrayArena::kLargestChunkBytes);

thread_local ArrayArena* t_openArena = nullptr;
std::atomic<size_t> g_liveChunks{0};

// More than the blocks (of 16 bytes at least) a chunk can hold.
constexpr size_t Reserved(unsigned origin) { return ChunkBytes(origin) / 8; }

void ReleaseChunk(unsigned char* chunk, unsigned origin, size_t users = 1) noexcept {
  auto* head = reinterpret_cast<ChunkHead*>(chunk);
  if (head->users.fetch_sub(users, std::memory_order_acq_rel) == users) {
    head->~ChunkHead();
    ::operator delete(chunk, std::align_val_t{ChunkBytes(origin)});
    g_liveChunks.fetch_sub(1, std::memory_order_relaxed);
  }
}

}  // namespace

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

size_t ArrayArena::LiveChunks() { return g_liveChunks.load(std::memory_order_relaxed); }

void ArrayArena::LeaveChunk() noexcept {
  if (chunk_ == nullptr) return;
  unsigned char* chunk = chunk_;
  chunk_ = nullptr;
  ReleaseChunk(chunk, origin_, Reserved(origin_) - reinterpret_cast<ChunkHead*>(chunk)->cut);
}

unsigned char* ArrayArena::Cut(size_t bytes) noexcept {
  bytes = (bytes + kAlign - 1) / kAlign * kAlign;
  asked_ += bytes;
  if (chunk_ == nullptr || ChunkBytes(origin_) - used_ < bytes) {
    unsigned origin = 1;  // of a new chunk
    while (origin < 7 && ChunkBytes(origin + 1) <= asked_ / 8) ++origin;
    if (bytes > ChunkBytes(origin) / 8) return nullptr;  // a block of its own
    const std::align_val_t alignment{ChunkBytes(origin)};
    auto* chunk = static_cast<unsigned char*>(::operator new(ChunkBytes(origin), alignment, std::nothrow));
    if (chunk == nullptr) return nullptr;
    new (chunk) ChunkHead{{Reserved(origin)}, 0};
    g_liveChunks.fetch_add(1, std::memory_order_relaxed);
    ++chunks_;
    LeaveChunk();
    chunk_ = chunk;
    origin_ = origin;
    used_ = kChunkHeadBytes;
  } else if (bytes > ChunkBytes(origin_) / 8) {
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
      *origin = t_openArena->origin_;
      return block;
    }
  }
  *origin = 0;
  return static_cast<unsigned char*>(::operator new(bytes, std::nothrow));
}

void ArrayArena::DeleteBlock(unsigned char* block, unsigned origin) noexcept {
  if (origin == 0) {
    ::operator delete(block);
    return;
  }
  const uintptr_t chunk = reinterpret_cast<uintptr_t>(block) & ~uintptr_t(ChunkBytes(origin) - 1);
  ReleaseChunk(reinterpret_cast<unsigned char*>(chunk), origin);
}

}  // namespace sq5
