/*
 * Changes sewing elements that are already in the pattern: deletes, reorders, retypes, re-pitches,
 * re-speeds and reverses them. A click marks a pick, Finish hands the current element to
 * ApplySewingChange, and that fills the dialog inputs, asks the user and branches on g_SubTool.
 * The change functions open an EditTransaction, clear g_EditChangeFlags with BeginEdit and commit
 * last, so a return before the commit counts as a failed edit. The flag bits gathered in between
 * tell NoteSewingDataChanged whether sewing data changed. ReverseElementChain is the common core
 * of the single reversal and of the run reversal, whose caller holds the transaction.
 */
#include "editing/sewing_change_tools.h"

#include <algorithm>
#include <cstdlib>

#include "app/command_ids.h"
#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/edit_transaction.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "editing/area_selection.h"
#include "editing/edit_target.h"
#include "editing/editing_state.h"
#include "editing/element_delete.h"
#include "editing/join_neighbours.h"
#include "editing/machine_commands.h"
#include "editing/picks.h"
#include "editing/selection_edit.h"
#include "editing/sewing_attributes.h"
#include "editing/sewing_creation.h"
#include "editing/sewing_input_tools.h"
#include "editing/sewing_order.h"
#include "editing/speed_commands.h"
#include "editing/transforms.h"
#include "platform/message_box.h"
#include "view/bar_commands.h"
#include "view/click_selection.h"
#include "view/command_router.h"
#include "view/edit_rules.h"
#include "view/editor_context.h"
#include "view/finders.h"
#include "view/identical_points.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

// Holds no data of its own: the pick is the shared Input().pickPending, and the picked element is
// whatever CurrentSewing() returns at the finish. The same object serves the sewing-change state
// and the delete sub-tool, which is why Move and NeedlePointDisplay test g_ToolState.
class SewingChange : public Tool {
 public:
  const char* Name() const override { return "sewing change"; }
  // The current sewing element, when it has its place in the list, is the
  // pick already; the feed-speed change takes only a feed, and another
  // current element stops being current.
  void Begin(int command) override {
    CSewing* current = CurrentNeedleElement();
    if (command != cmd::kChangeFeedSpeed) {
      Input().pickPending = current != nullptr ? 1 : 0;
      return;
    }
    Input().pickPending = 0;
    if (g_CurElementKind != 2) return;
    if (current != nullptr && current->kind == kSewFeed) {
      Input().pickPending = 1;
    } else {
      g_CurElementKind = 0;
      HostRedraw();
    }
  }
  // In the sewing-change state the pointer's move does nothing and the
  // needle points hide; as the sewing delete the pointer snaps and the
  // needle points follow the distance display.
  void Move(const ToolEvent& e) override {
    if (g_ToolState != kStateSewingChange) Tool::Move(e);
  }
  bool NeedlePointDisplay() override {
    return g_ToolState != kStateSewingChange && Tool::NeedlePointDisplay();
  }
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    // The found element is not stored here. What is kept is whether there was one, and Finish asks
    // CurrentSewing() for the element itself.
    CSewing* hit = g_SubTool == kSubFeedSpeed ? PickFeedPathAt(e.x, e.y, nullptr, nullptr)
                                   : FindPointUnderCursor(e.x, e.y, nullptr, nullptr);
    Input().pickPending = hit != nullptr ? 1 : 0;
    // The feed-speed sub-tool redraws after a miss too, the others after a hit.
    if (g_SubTool == kSubFeedSpeed || hit != nullptr) HostRedraw();
    return AfterButtonUp::kRefreshEditState;
  }
  AfterFinish Finish(const ToolEvent&) override {
    if (Input().pickPending == 0) return AfterFinish::kEndInput;
    CSewing* element = CurrentSewing();
    // A refused or missing element falls through to the reset of pickPending, so the next input
    // starts without a pick.
    if (element != nullptr && CheckEditTarget(element) == 0) {
      g_PickedShape = element->sourceShape;
      ApplySewingChange(element);
    }
    Input().pickPending = 0;
    return AfterFinish::kEndInput;
  }
};

CVRD42KDoc* Doc() { return GetEditDoc(); }

// The flags of the edit say whether the sewing data changed.
void NoteSewingDataChanged() {
  // 0xCC is the bits 0x04, 0x08, 0x40 and 0x80. An edit that set just 0x01 (a shape added) or 0x10
  // (a shape reversed) leaves g_SewingDataChanged as it was.
  if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
}

bool Confirmed(int k) { return HostConfirm(k, kMbOkCancel) == kIdOk; }

// Commands of a kind at needle point 0 of an element, or null.
CMachine* AtFirstPoint(CSewing* element, int kind) {
  return FindCommandAtPoint(kind, element, 0);
}

int DeleteElement(CSewing* element) {
  // The range check of the relative delete runs before the transaction is opened, so a refusal
  // leaves the pattern and the undo history untouched.
  if (g_EditDeleteAbsolute == 0) {
    IntPoint offset{0, 0};
    if (CheckRelativeDeleteRange(element, &offset) != 0) return 1;
  }
  EditTransaction edit(&SaveEditSnapshot);
  if (!edit.Begin()) return 1;
  BeginEdit();
  // The group link is undone while the element still exists. After the delete the pointer is not
  // used again, here or in ApplySewingChange.
  UnlinkFromGroup(element);
  if (g_EditDeleteAbsolute != 0) DeleteSewing(element);
  else DeleteSewingKeepNeighbours(element);
  SelectAfterDelete();
  RelinkFeedElements();
  g_SewingDataChanged = 1;
  edit.Commit();
  HostRedraw();
  return 0;
}

int ChangeSpeed(CSewing* element) {
  EditTransaction edit(&SaveEditSnapshot);
  if (!edit.Begin()) return 1;
  BeginEdit();
  ApplySpeedToElement(element);
  NoteSewingDataChanged();
  edit.Commit();
  return 0;
}

// A pitch or kind change keeps the element's commands where its points go
// when the sewing condition asks for it.
template <class Change>
int WithCommandBackup(CSewing* element, Change change) {
  // Read once, so that the backup before the change and the merge after it follow the same answer.
  const bool keep = g_McnResetMode != 0;
  if (keep) {
    // Leftovers of an earlier backup would otherwise be merged into this element.
    ClearCommandBackup();
    BackupElementCommands(element);
  }
  const int result = change(element);
  if (keep) {
    // After a failure nothing is merged, because the rolled-back element still has its commands.
    // The backup is emptied in both cases.
    if (result == 0) MergeElementCommands(element, 0);
    ClearCommandBackup();
  }
  if (CVRD42KDoc* doc = Doc()) ShowNeedleTotal(*doc);
  HostRedraw();
  return result;
}

// The elements (in sewing order, each at its own place in the edited
// document's list) put back into the same places in the opposite order.
void ReverseListOrder(const std::vector<CSewing*>& elements) {
  CVRD42KDoc* doc = Doc();
  if (doc == nullptr) return;
  // The places are looked up before the first SetAt; later, Find would meet elements that have
  // already moved. Elements A, B, C at places 1, 2, 3 end as C, B, A, with B written back to its
  // own place. An element that is not in the list has no place and its slot is skipped.
  std::vector<POSITION> places;
  for (CSewing* e : elements) places.push_back(doc->sewingList.Find(e));
  for (size_t i = 0; i < places.size(); ++i)
    if (places[i] != nullptr) doc->sewingList.SetAt(places[i], elements[elements.size() - 1 - i]);
}

// A feed of a reversed run starts where the element before it ends (at the
// layer origin when it is the first); its second point stays where it was.
void StartAtPredecessorEnd(CSewing& feed) {
  if (feed.steps.empty()) return;
  // The absolute points are taken before startPoint moves, since the steps are relative to it.
  // With the second point at 300 and the element before ending at 120 (x only), the new first move
  // is 180, whatever the old start was.
  const std::vector<IntPoint> points = SewingAbsolutePoints(feed);
  const CSewing* before = NextElement(&feed, 1, 0);
  feed.startPoint = before != nullptr ? before->endPoint : LayerOrigin();
  // The feed now begins exactly at the end before it, so no jump is left in front of it.
  feed.steps[0] = {0, 0};
  if (points.size() > 1 && feed.steps.size() > 1)
    feed.steps[1] = {points[1].x - feed.startPoint.x, points[1].y - feed.startPoint.y};
  RefreshSewingGeometry(feed);
}

// Turns the segment numbers round within the range they use, so that the first segment of the
// reversed element has the lowest number again. Codes 1, 2, 3 become 3, 2, 1 and -1 becomes -3:
// the sign stays. Zero codes and the code of point 0 are left out. The starting values expect
// absolute codes from 1 to 999.
void Renumber(std::vector<int32_t>& codes) {
  int lo = 999, hi = 1;
  for (size_t k = 1; k < codes.size(); ++k) {
    const int c = std::abs(codes[k]);
    if (c == 0) continue;
    lo = std::min(lo, c);
    hi = std::max(hi, c);
  }
  for (size_t k = 1; k < codes.size(); ++k) {
    const int32_t c = codes[k];
    if (c == 0) continue;
    const int a = std::abs(c);
    const int renumbered = a == lo ? hi : a == hi ? lo : lo + hi - a;
    codes[k] = c < 0 ? -renumbered : renumbered;
  }
}

}  // namespace

Tool& SewingChangeTool() {
  static SewingChange tool;
  return tool;
}

int RunChangeDialog() {
  const int sub = g_SubTool;
  if (sub >= kSubSewingAttributes && sub <= kSubFeedSpeed) {
    // Indexed by the sub-tool number less 51, so the sub-tools from kSubSewingAttributes to
    // kSubFeedSpeed must stay consecutive and in this order: 52 gives index 1, template 126. These
    // dialogs supply the new values and therefore run even when g_ShowConfirmWindow is 0; that
    // setting silences the plain questions below.
    const int templates[] = {124, 126, 127, 129};
    return HostRunDialog(templates[sub - 51]);
  }
  if (g_ShowConfirmWindow == 0) return kIdOk;
  switch (sub) {
    case kSubDeleteSewing: return HostConfirm(kConfirmDeleteSewing, kMbOkCancel);
    case kSubSewingOrder: return HostConfirm(kConfirmChangeSewingOrder, kMbOkCancel);
    case kSubSewingDirection: return HostConfirm(kConfirmChangeDirection, kMbOkCancel);
    default: return kIdOk;
  }
}

int ApplySewingChange(CSewing* element) {
  const int sub = g_SubTool;
  if (element != nullptr) {
    // The dialog inputs are filled from the element before the dialog opens, so it shows the
    // element's present values and not those of the last use.
    g_DialogInputs.elementKind = element->kind;
    g_DialogInputs.speedCode = ElementSpeed(*element);
    g_DialogInputs.changeToolSelected = true;
    switch (sub) {
      case kSubSewingAttributes:
        // The option is the inverse of the element's flag: noScaleFlag 1 shows as 0, another value
        // as 1. ApplySewingTypeChange turns it back.
        g_KeepTypeOption = static_cast<uint8_t>(element->noScaleFlag != 1 ? 1 : 0);
        break;
      case kSubSewingPitch: LoadAttributeSettings(*element); break;
      case kSubFeedSpeed:
        if (IsFeed(element)) {
          g_CurrentFeedSpeed = static_cast<uint8_t>(ElementSpeed(*element));
        } else {
          // An element that is no feed has no feed speed to show. The defaults are offered for the
          // feed that ChangeFeedOrElementSpeed puts in front of it.
          g_CurrentFeedSpeed = g_FeedSpeedDefault;
          g_CurrentFeedPitch = g_PitchFeed;
        }
        break;
      default: break;
    }
  }
  if (RunChangeDialog() != kIdOk) {
    HostRedraw();
    return 1;
  }
  int result = 0;
  switch (sub) {
    case kSubDeleteSewing: result = element != nullptr ? DeleteElement(element) : 1; break;
    case kSubSewingOrder: {
      EditTransaction edit(&SaveEditSnapshot);
      if (!edit.Begin()) return 1;
      BeginEdit();
      // A result other than 0 leaves this block without a commit.
      result = MoveSelectedElementsAfter(g_OrderTarget);
      if (result == 0) {
        g_SewingDataChanged = 1;
        edit.Commit();
      }
      break;
    }
    case kSubSewingAttributes:
      // This return comes before g_PatternModified is set, so an OK without a choice does not mark
      // the pattern as changed.
      if (g_NewSewingType == 0 &&
          element->noScaleFlag == static_cast<uint32_t>(g_KeepTypeOption != 0 ? 0 : 1))
        return 0;  // nothing chosen, nothing changed
      result = WithCommandBackup(element, ApplySewingTypeChange);
      break;
    case kSubSewingPitch: result = WithCommandBackup(element, ApplyPitchChange); break;
    case kSubSewingSpeed: result = ChangeSpeed(element); break;
    case kSubFeedSpeed: result = ChangeFeedOrElementSpeed(element); break;
    case kSubSewingDirection:
      result = ReverseElementDirection(element, 0);
      HostRedraw();
      break;
    default: return 0;
  }
  if (result != 0) return 1;
  g_PatternModified = 1;
  // After a delete the element is gone, the order change moved a selection, and the feed-speed
  // change has already made its own choice, which may be the new feed. The other changes make the
  // edited element current again.
  if (sub != kSubDeleteSewing && sub != kSubSewingOrder && sub != kSubFeedSpeed &&
      element != nullptr)
    MakeElementCurrent(2, element);
  return 0;
}

int ApplySewingTypeChange(CSewing* element) {
  // The whole change is one edit: a regeneration or an attribute that
  // cannot be made leaves the element as it was, points included.
  EditTransaction edit(&SaveEditSnapshot);
  if (!edit.Begin()) return 1;
  BeginEdit();
  const int newType = g_NewSewingType;
  if (newType != 0) {
    // The kind is set first because RegenerateSewing reads it to choose the needle computation.
    // kSewPoint skips the regeneration and keeps the needle points it has.
    element->kind = static_cast<uint8_t>(newType);
    if (newType != kSewPoint && RegenerateSewing(element->sourceShape, element) != 0) return 1;
    if (NewSewingAttribute(*element, 1) == nullptr) return 1;  // the old one is freed by it
    // A point element does not depend on a shape, so the link is cut on both sides: the shape
    // stays as an unsewn one, and the segment codes, which number its segments, become 0.
    if (newType == kSewPoint && element->sourceShape != nullptr) {
      CShape* shape = element->sourceShape;
      shape->sewingCount = 0;
      shape->sewings.clear();
      element->sourceShape = nullptr;
      std::fill(element->pointCodes.begin(), element->pointCodes.end(), 0);
    }
    g_EditChangeFlags |= 0x40;
  }
  const uint32_t noScale = g_KeepTypeOption != 0 ? 0 : 1;
  if (element->noScaleFlag != noScale) {
    element->noScaleFlag = noScale;
    g_EditChangeFlags |= 0x40;
  }
  NoteSewingDataChanged();
  edit.Commit();
  return 0;
}

int ApplyPitchChange(CSewing* element) {
  EditTransaction edit(&SaveEditSnapshot);
  if (!edit.Begin()) return 1;
  BeginEdit();
  // The regeneration computes with the current settings, and the same settings are then written
  // into the existing attribute, so points and attribute agree.
  if (RegenerateSewing(element->sourceShape, element) != 0) return 1;
  // The kind is tested besides the attribute class because RegenerateSewing can turn a normal
  // element into kSewPoint while its attribute object stays.
  if (auto* a = element->AttributeAs<CAtrNormal>(); a != nullptr && element->kind == kSewNormal) {
    a->pitch = g_CurrentSewingPitch;
    g_EditChangeFlags |= 0x40;
    g_SewingDataChanged = 1;
  } else if (auto* z = element->AttributeAs<CAtrJigzag>();
             z != nullptr && (element->kind == kSewZigzag || element->kind == kSewStaggered)) {
    z->zigzagPitch = g_CurrentZigzagPitch;
    z->width = g_CurrentZigzagWidth;
    g_EditChangeFlags |= 0x40;
    g_SewingDataChanged = 1;
  }
  edit.Commit();
  return 0;
}

int ChangeFeedOrElementSpeed(CSewing* element) {
  CVRD42KDoc* doc = Doc();
  if (doc == nullptr || element == nullptr) return 1;
  EditTransaction edit(&SaveEditSnapshot);
  if (!edit.Begin()) return 1;
  BeginEdit();
  if (IsFeed(element)) {
    SetAttributeSpeed(*element, g_CurrentFeedSpeed);
    // A feed may also carry a speed command at its first point. It is given the same value as the
    // attribute; a feed without one gets no new command.
    if (AtFirstPoint(element, kCmdFeedSpeed) != nullptr) {
      SetElementSpeed(element, 0, g_CurrentFeedSpeed);
      g_EditChangeFlags |= 0x80;
    }
    MakeElementCurrent(2, element);
  } else {
    // The hidden jump before the element becomes a feed of its own.
    const IntPoint first = element->steps.empty() ? IntPoint{0, 0} : element->steps[0];
    const IntPoint from{element->startPoint.x - first.x, element->startPoint.y - first.y};
    CSewing* feed = NewTwoPointFeed(from, element->startPoint, 1);
    if (feed == nullptr) {
      HostMessage(kMsgFeedNotMade);
      return 1;
    }
    // The feed takes over the jump, so it must stand directly before the element, and the
    // element's own jump becomes zero; otherwise the distance would be covered twice.
    doc->sewingList.InsertBefore(doc->sewingList.Find(element), feed);
    element->steps[0] = {0, 0};
    MakeElementCurrent(2, feed);
  }
  g_EditChangeFlags |= 0x40;
  g_SewingDataChanged = 1;
  edit.Commit();
  HostRedraw();
  return 0;
}

// ---- Reversal

void ReverseElement(CSewing& e, int* lastIndex) {
  // Set before the checks, so the caller gets a last index even when the element is too short or
  // its steps do not match needleCount and nothing is reversed.
  const int n = e.needleCount - 1;
  *lastIndex = n;
  if (n < 1 || e.steps.size() != static_cast<size_t>(n + 1)) return;
  const std::vector<IntPoint> steps = e.steps;
  std::vector<int32_t> codes = e.pointCodes;
  codes.resize(steps.size(), 0);
  const std::vector<int32_t> oldCodes = codes;
  // The jump now leads from the same previous end to the old end point. With the previous end at
  // 0, the start at 10 and the end at 40 (x only), it is 40 - 10 + 10 = 40.
  e.steps[0] = {e.endPoint.x - e.startPoint.x + steps[0].x,
                e.endPoint.y - e.startPoint.y + steps[0].y};
  for (int k = 1; k <= n; ++k) {
    // With n = 3, new move 1 is old move 3 with its sign changed, while the code of new point 1 is
    // that of old point 2. Moves lie between points, hence the index one higher.
    const IntPoint s = steps[static_cast<size_t>(n - k + 1)];
    e.steps[static_cast<size_t>(k)] = {-s.x, -s.y};
    codes[static_cast<size_t>(k)] = oldCodes[static_cast<size_t>(n - k)];
  }
  Renumber(codes);
  // An element without point codes stays without them.
  if (!e.pointCodes.empty()) e.pointCodes = codes;
  // The ends are swapped after the new jump is computed, which needs the old ones.
  std::swap(e.startPoint, e.endPoint);
  RefreshSewingGeometry(e);
}

void ReverseCommandSlots(CSewing& e, int n) {
  std::reverse(e.chainHeads.begin(), e.chainHeads.end());
  std::reverse(e.chainNeedleIndexes.begin(), e.chainNeedleIndexes.end());
  // Reversing the arrays first keeps the indexes ascending after the subtraction. With n = 10,
  // slots at 0, 4, 10 become 10, 4, 0 and then 0, 6, 10. The commands of a chain hold their own
  // copy of the index, which has to match the slot.
  for (size_t k = 0; k < e.chainNeedleIndexes.size(); ++k) {
    e.chainNeedleIndexes[k] = n - e.chainNeedleIndexes[k];
    for (CMachine* c = e.chainHeads[k]; c != nullptr; c = c->next) c->needleIndex = e.chainNeedleIndexes[k];
  }
  RestackElementCommandMarks(&e);
}

void ReverseShape(CShape& shape) {
  if (shape.points.empty()) return;
  // The first point is absolute and the later ones are offsets, so turning the stored values round
  // would give another shape. The points (0,0), (10,0), (0,5) stand for (0,0), (10,0), (10,5) and
  // are reversed in that form.
  std::vector<IntPoint> absolute(shape.points.size());
  absolute[0] = shape.points[0];
  for (size_t i = 1; i < shape.points.size(); ++i)
    absolute[i] = {absolute[i - 1].x + shape.points[i].x, absolute[i - 1].y + shape.points[i].y};
  std::reverse(absolute.begin(), absolute.end());
  SetShapeAbsolutePoints(shape, absolute);
  if (shape.segmentTable != nullptr) ReverseSegmentTable(*shape.segmentTable);
}

int ReverseElementChain(CSewing* element, int mode, int rejoin, bool ownUndoStep) {
  // One needle point has no direction, so this counts as done and not as a failure.
  if (element == nullptr || element->needleCount <= 1) return 0;
  // A command taken from the first point before the reversal, to be set at the new first point
  // afterwards. flags is filled for the presser lift alone.
  struct Kept {
    bool kept = false;
    int value = 0;
    uint32_t flags = 0;
  };
  Kept speed, presserLift;
  const bool feed = IsFeed(element);
  if (CMachine* c = AtFirstPoint(element, feed ? kCmdFeedSpeed : kCmdSewingSpeed)) {
    const bool sewingSpeed = c->kind == kCmdSewingSpeed;
    // In mode 0 a feed-speed command is not kept and travels with its needle point. The question
    // comes before the transaction and before the first change, so a cancel has nothing to undo.
    if (sewingSpeed || mode == 1) {
      if (mode == 0 && sewingSpeed && g_ShowConfirmWindow == 1 && !Confirmed(kConfirmMoveSpeedCommand))
        return 1;
      speed = {true, c->parameter1, 0};
    }
  }
  if (mode == 1) {
    if (CMachine* c = AtFirstPoint(element, kCmdPresserLiftFeed))
      presserLift = {true, c->parameter1, c->fourthValue};
  }
  // The direction tool's change is its own undo step; the run reversal and
  // the sewing-order window hold the edit themselves.
  EditTransaction edit(&SaveEditSnapshot);
  const bool own = ownUndoStep && mode == 0 && g_ToolState != kStateSewingOrderWindow;
  if (own) {
    if (!edit.Begin()) return 1;
    BeginEdit();
  }
  // On the perforation toolbar the feeds that carry the needle-bar
  // rotation before the element turn with it.
  const std::vector<CSewing*> feeds = PerforationFeedRun(element);
  if (CShape* shape = element->sourceShape) {
    ReverseShape(*shape);
    g_EditChangeFlags |= 0x10;
  }
  int last = 0;
  ReverseElement(*element, &last);
  std::vector<int> feedLast(feeds.size(), 0);
  for (size_t i = 0; i < feeds.size(); ++i) ReverseElement(*feeds[i], &feedLast[i]);
  if (feeds.size() >= 2) ReverseListOrder(feeds);
  g_EditChangeFlags |= 0x40;
  Kept easing;
  if (CMachine* c = AtFirstPoint(element, kCmdEasing)) {
    // Taken out before the slots turn, or it would travel to the last point. It is made again at
    // the start once the neighbours are joined.
    easing = {true, c->parameter1, 0};
    DeleteMachineCommand(c);
  }
  ReverseCommandSlots(*element, last);
  for (size_t i = 0; i < feeds.size(); ++i) ReverseCommandSlots(*feeds[i], feedLast[i]);
  JoinNeighbourElements(element, 0, rejoin, 0);
  for (CSewing* feed : feeds) {
    // A feed the joins emptied and removed is gone.
    if (Doc() == nullptr || Doc()->sewingList.Find(feed) == nullptr) continue;
    JoinNeighbourElements(feed, 0, rejoin, 0);
    // Looked up again because the join just made can have removed this feed itself.
    if (Doc()->sewingList.Find(feed) == nullptr) continue;
    StartAtPredecessorEnd(*feed);
  }
  // Back-tacks were built for the old ends, so an element that has them, and is not a back-tack
  // itself, gets them rebuilt.
  if ((element->backTackFlags & 3) != 0 && element->baseElement == nullptr)
    RebuildDependentSewing(element);
  if (easing.kept) {
    // The command functions take their value from g_CommandParameter, so it is borrowed for the
    // call and the user's setting is put back, also when the call fails.
    const int keptParameter = g_CommandParameter;
    g_CommandParameter = easing.value;
    const bool made = SetOrInsertEasing(element);
    g_CommandParameter = keptParameter;
    if (!made) {
      HostMessage(kMsgCommandNotMade);
      return 1;  // rolled back (or by the caller's edit)
    }
  }
  if (speed.kept) SetElementSpeed(element, 1, speed.value);
  if (presserLift.kept) {
    const int keptParameter = g_CommandParameter;
    g_CommandParameter = presserLift.value;
    SetElementPresserLift(element, 1, static_cast<int>(presserLift.flags));
    g_CommandParameter = keptParameter;
  }
  g_EditChangeFlags |= 0x40;
  NoteSewingDataChanged();
  if (own) edit.Commit();
  return 0;
}

std::vector<RunEntry> CollectReversalRuns() {
  std::vector<RunEntry> entries;
  CVRD42KDoc* doc = Doc();
  if (doc == nullptr) return entries;
  const auto selected = [](CSewing* e) { return g_SelectedSewings.Find(e) != nullptr; };
  for (CSewing* e : doc->sewingList)
    if (e->kind != kSewBackTack) entries.push_back({e, 0, 0});
  // A selected non-feed element is code 1 when another selected non-feed
  // element follows it across selected feeds, else code 2 when it closes a
  // run (the code-1 entries before it count as the run's length).
  int run = 0;
  // Selected A, feed, B, feed, C give the codes 1, 0, 1, 0, 2, with run length 2 at C. An
  // unselected element in between, feeds included, ends the run. A lone selected element is code 2
  // with length 0: it is reversed but not moved.
  for (size_t i = 0; i < entries.size(); ++i) {
    CSewing* e = entries[i].element;
    if (!selected(e) || IsFeed(e)) continue;
    bool followed = false;
    for (size_t j = i + 1; j < entries.size(); ++j) {
      CSewing* f = entries[j].element;
      if (!selected(f)) break;
      if (!IsFeed(f)) {
        followed = true;
        break;
      }
    }
    if (followed) {
      entries[i].code = 1;
      ++run;
    } else {
      entries[i].code = 2;
      entries[i].runLength = run;
      run = 0;
    }
  }
  return entries;
}

int ReverseElementRun(std::vector<RunEntry>& entries) {
  CSewing* lastHandled = nullptr;
  for (size_t i = 0; i < entries.size(); ++i) {
    RunEntry& entry = entries[i];
    if (entry.code == 0) continue;
    g_PickedShape = entry.element->sourceShape;
    // rejoin 0 leaves emptied neighbouring feeds in the list while the run is still being
    // rearranged.
    if (ReverseElementChain(entry.element, 1, 0) != 0) return 1;
    lastHandled = entry.element;
    if (entry.code != 2) continue;
    // The elements before it in the run follow it, one behind the other.
    CSewing* behind = entry.element;
    size_t moved = 0;
    // Walks back from the last of the run and puts the earlier elements behind it: A, B, C become
    // C, then C, B, then C, B, A. Feeds have code 0 and are passed over without being counted, and
    // runLength stops the walk before it enters the previous run.
    for (size_t j = i; j-- > 0 && moved < static_cast<size_t>(entry.runLength);) {
      if (entries[j].code != 1) continue;
      MoveElementNextTo(entries[j].element, behind);
      behind = entries[j].element;
      ++moved;
    }
  }
  RelinkFeedElements();
  g_PatternModified = 1;
  if (lastHandled != nullptr) MakeElementCurrent(2, lastHandled);
  return 0;
}

void ReverseSelectedElements() {
  const int count = CollectElementsInArea();
  if (count < 0) {
    ResetToolState(2);
    return;
  }
  // A single selected back-tack follows its base element and gives nothing to reverse.
  const bool any = g_SelectedSewings.GetCount() > 1 ||
                   (g_SelectedSewings.GetCount() == 1 &&
                    g_SelectedSewings.GetHead()->kind != kSewBackTack);
  if (any) {
    std::vector<RunEntry> entries = CollectReversalRuns();
    const bool some = std::any_of(entries.begin(), entries.end(),
                                  [](const RunEntry& e) { return e.code != 0; });
    // Without an entry to reverse no transaction is opened, so no empty undo step appears.
    if (some) {
      EditTransaction edit(&SaveEditSnapshot);
      if (edit.Begin()) {
        BeginEdit();
        if (ReverseElementRun(entries) == 0) {
          NoteSewingDataChanged();
          edit.Commit();
        }
      }
    }
  }
  EmptySelectionLists();
  HostRedraw();
  SharedToolInput().pickPending = 0;
}

}  // namespace sq5
