// A lock held for a few instructions by threads that rarely meet (the
// element pools, the arena's table of chunks): taken by one atomic
// exchange; a thread that finds it taken spins on a plain read until it is
// let go, instead of sleeping.
#pragma once

#include <atomic>

namespace sq5 {

class SpinLockGuard {
 public:
  explicit SpinLockGuard(std::atomic<bool>& busy) : busy_(busy) {
    while (busy_.exchange(true, std::memory_order_acquire))
      while (busy_.load(std::memory_order_relaxed)) {
      }
  }
  ~SpinLockGuard() { busy_.store(false, std::memory_order_release); }
  SpinLockGuard(const SpinLockGuard&) = delete;
  SpinLockGuard& operator=(const SpinLockGuard&) = delete;

 private:
  std::atomic<bool>& busy_;
};

}  // namespace sq5
