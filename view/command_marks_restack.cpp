#include "view/command_marks_restack.h"

#include <algorithm>
#include <limits>

#include "view/marks.h"

namespace sq5 {

namespace {

int ClampToInt(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max()));
}

// Lays the followers of a chain head out to its right. A damaged chain that
// loops back on itself is stopped (the slow pointer of a two-speed walk
// meets the fast one) instead of being walked forever.
void StackFollowers(CMachine* head) {
  CMachine* slow = head;
  bool advanceSlow = false;
  for (CMachine* prev = head; prev->next != nullptr; prev = prev->next) {
    CMachine* command = prev->next;
    if (command == head) return;
    SetCommandMark(*command, int64_t{prev->markPoint.x} + kMarkSpacing, prev->markPoint.y);
    if (advanceSlow) slow = slow->next;
    advanceSlow = !advanceSlow;
    if (command == slow) return;
  }
}

}  // namespace

void SetCommandMark(CMachine& command, int64_t x, int64_t y) {
  command.markPoint = {ClampToInt(x), ClampToInt(y)};
  command.maxPoint = {ClampToInt(x + kMarkHalfSize), ClampToInt(y + kMarkHalfSize)};
  command.minPoint = {ClampToInt(x - kMarkHalfSize), ClampToInt(y - kMarkHalfSize)};
}

}  // namespace sq5

void RestackCommandMarks(CSewing* element) {
  if (element == nullptr) return;
  const size_t slots = std::min(element->chainHeads.size(), element->chainNeedleIndexes.size());
  for (size_t k = 0; k < slots; ++k) {
    CMachine* head = element->chainHeads[k];
    const int32_t needle = element->chainNeedleIndexes[k];
    if (head == nullptr || needle < 0 ||
        static_cast<size_t>(needle) >= element->displayPoints.size())
      continue;
    const IntPoint at = element->displayPoints[static_cast<size_t>(needle)];
    sq5::SetCommandMark(*head, int64_t{at.x} + head->anchorPoint.x,
                        int64_t{at.y} + head->anchorPoint.y);
    sq5::StackFollowers(head);
  }
}
