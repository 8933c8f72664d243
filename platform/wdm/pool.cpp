/*
 * Hands out zeroed heap blocks and records each by its address, so that a free can be checked and
 * leaks listed. An allocation is entered in both the live map and the history; a free takes it out
 * of the live map only. One mutex guards both, along with the system version that the version
 * query compares against.
 */
#include "platform/wdm/pool.h"
#include "platform/wdm/kernel.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace sq5::wdm {
namespace {

struct PoolState {
  std::mutex m;
  std::map<void*, Allocation> live;
  std::vector<Allocation> history;
  std::uint32_t version = 0x0A000000;
};

PoolState& P() {
  // Never deleted, so the state stays usable while other static objects are destroyed at exit.
  static PoolState* p = new PoolState;
  return *p;
}

}  // namespace

std::string TagName(std::uint32_t tag) {
  std::string s;
  // Lowest byte first, the reverse of PoolTag: 0x63726963 gives "circ".
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((tag >> (8 * i)) & 0xFF));
  return s;
}

void* AllocatePool(POOL_TYPE type, std::size_t size, std::uint32_t tag) {
  const std::string name = TagName(tag);
  if (TakeFault("pool:" + name, nullptr)) return nullptr;
  // A size of 0 still gets one byte, and so an address of its own as map key.
  void* p = std::calloc(1, size ? size : 1);
  if (!p) return nullptr;
  PoolState& s = P();
  std::lock_guard<std::mutex> g(s.m);
  s.live[p] = Allocation{type, size, name};
  s.history.push_back(Allocation{type, size, name});
  return p;
}

void FreePool(void* p, std::uint32_t tag) {
  if (!p) {
    Violation("free of a null pool block");
    return;
  }
  PoolState& s = P();
  {
    std::lock_guard<std::mutex> g(s.m);
    auto it = s.live.find(p);
    if (it == s.live.end()) {
      Violation("free of a block that is not allocated");
      return;
    }
    if (it->second.tag != TagName(tag))
      Violation("block of tag " + it->second.tag + " freed with tag " + TagName(tag));
    // Erased before the memory is released: otherwise another thread could be given the same
    // address and lose its new record here.
    s.live.erase(it);
  }
  std::free(p);
}

void FreePoolAnyTag(void* p) {
  PoolState& s = P();
  {
    std::lock_guard<std::mutex> g(s.m);
    auto it = s.live.find(p);
    if (it == s.live.end()) {
      Violation("free of a block that is not allocated");
      return;
    }
    s.live.erase(it);
  }
  std::free(p);
}

std::vector<Allocation> OutstandingAllocations() {
  PoolState& s = P();
  std::lock_guard<std::mutex> g(s.m);
  std::vector<Allocation> out;
  for (auto& [p, a] : s.live) out.push_back(a);
  return out;
}

std::vector<Allocation> AllocationHistory() {
  PoolState& s = P();
  std::lock_guard<std::mutex> g(s.m);
  return s.history;
}

void ResetPool() {
  PoolState& s = P();
  std::lock_guard<std::mutex> g(s.m);
  for (auto& [p, a] : s.live) std::free(p);
  s.live.clear();
  s.history.clear();
  s.version = 0x0A000000;
}

void SetSystemVersion(std::uint32_t ntddi) {
  std::lock_guard<std::mutex> g(P().m);
  P().version = ntddi;
}

bool IsNtDdiVersionAvailable(std::uint32_t ntddi) {
  std::lock_guard<std::mutex> g(P().m);
  return P().version >= ntddi;
}

}  // namespace sq5::wdm
