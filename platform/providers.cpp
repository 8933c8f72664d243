/*
 * Keeps the process-wide list of provider slots, which each slot joins in its constructor, so that
 * all of them can be reset or queried without knowing their interfaces.
 */
#include "platform/providers.h"

#include <algorithm>
#include <mutex>

namespace sq5 {
namespace {

struct SlotList {
  std::mutex mutex;
  std::vector<provider_detail::SlotBase*> slots;
};

SlotList& Slots() {
  static SlotList list;
  return list;
}

}  // namespace

provider_detail::SlotBase::SlotBase(const char* name) : name_(name) {
  SlotList& list = Slots();
  std::lock_guard<std::mutex> lock(list.mutex);
  list.slots.push_back(this);
}

void ResetProviders() {
  SlotList& list = Slots();
  std::vector<provider_detail::SlotBase*> slots;
  {
    std::lock_guard<std::mutex> lock(list.mutex);
    slots = list.slots;
  }
  // Works on a copy with the lock released, because a placeholder built anew here may use another
  // slot for the first time, which takes the same mutex.
  for (provider_detail::SlotBase* slot : slots) slot->Reset();
}

std::vector<std::string> PlaceholderProviders() {
  SlotList& list = Slots();
  std::vector<std::string> names;
  {
    std::lock_guard<std::mutex> lock(list.mutex);
    for (const provider_detail::SlotBase* slot : list.slots)
      if (slot->HoldsPlaceholder()) names.emplace_back(slot->name());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace sq5
