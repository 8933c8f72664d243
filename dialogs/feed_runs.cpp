/*
 * Finds the feeds that must travel with a sewing element and offers that search to the editing
 * tools through a provider object. The walk goes backwards to find where the run starts, then
 * forwards to list it in sewing order.
 */
#include "dialogs/feed_runs.h"

#include "app/document.h"
#include "app/elements.h"
#include "editing/sewing_order.h"

namespace {

constexpr int kFeedKind = 1;
constexpr int kNeedleBarRotation = 24;

bool CarriesNeedleBarRotation(const CSewing& feed) {
  // Only the first command of each chain counts; empty chains are skipped.
  for (const CMachine* head : feed.chainHeads)
    if (head != nullptr && head->kind == kNeedleBarRotation) return true;
  return false;
}

}  // namespace

int CollectRotationFeedRun(const CVRD42KDoc& doc, const CSewing* element,
                           std::vector<POSITION>* positions) {
  positions->clear();
  const POSITION at = doc.sewingList.Find(const_cast<CSewing*>(element));
  if (at == nullptr) return 0;
  POSITION farthest = nullptr;
  POSITION pos = at;
  doc.sewingList.GetPrev(pos);  // step off the element itself
  while (pos != nullptr) {
    // GetPrev returns the current entry and moves pos on, so the position has to be saved first.
    const POSITION here = pos;
    const CSewing* before = doc.sewingList.GetPrev(pos);
    if (before == nullptr || before->kind != kFeedKind) break;
    // A feed without a rotation does not end the walk. With F1, F2 (rotation), F3 before the
    // element, the run is F2, F3 and the result 2.
    if (CarriesNeedleBarRotation(*before)) farthest = here;
  }
  if (farthest == nullptr) return 0;
  for (POSITION p = farthest; p != nullptr && p != at;) {
    positions->push_back(p);
    doc.sewingList.GetNext(p);
  }
  return static_cast<int>(positions->size());
}

namespace sq5 {

namespace {

class FeedRunWalk final : public RotationFeedRunProvider {
 public:
  int CollectRotationFeedRun(const CVRD42KDoc& doc, const CSewing* element,
                             std::vector<POSITION>* positions) override {
    // The leading :: is needed: without it the method would call itself without end.
    return ::CollectRotationFeedRun(doc, element, positions);
  }
};

FeedRunWalk& Walk() {
  static FeedRunWalk walk;
  return walk;
}

}  // namespace

void InstallRotationFeedRunCollector() { InstallProvider<RotationFeedRunProvider>(Walk()); }
void UninstallRotationFeedRunCollector() { UninstallProvider<RotationFeedRunProvider>(Walk()); }

}  // namespace sq5
