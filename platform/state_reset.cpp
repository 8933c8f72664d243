/*
 * Registrations collect in one list in whatever order they arrive, and running or listing them
 * sorts a copy, leaving the list as it was.
 */
#include "platform/state_reset.h"

#include <algorithm>

namespace sq5 {
namespace {

struct Entry {
  const char* name;
  int order;
  void (*reset)();
};

// Built on first use, so a StateReset constructed during another file's static initialisation
// finds the list ready.
std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}

std::vector<Entry> Sorted() {
  std::vector<Entry> sorted = Entries();
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Entry& a, const Entry& b) { return a.order < b.order; });
  return sorted;
}

}  // namespace

StateReset::StateReset(const char* name, int order, void (*reset)()) {
  Entries().push_back(Entry{name, order, reset});
}

void ResetRegisteredState() {
  for (const Entry& e : Sorted()) e.reset();
}

std::vector<std::string> RegisteredStateNames() {
  std::vector<std::string> names;
  for (const Entry& e : Sorted()) names.emplace_back(e.name);
  return names;
}

}  // namespace sq5
