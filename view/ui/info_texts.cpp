/*
 * Turns the element or command the editor has current into the texts of the information windows,
 * as a map from control number to string. ElementInfoTexts reads the current kind and list
 * position from the view's globals, looks the element up in the document and hands it to the
 * builder for its type. CommandInfoTexts does the same for a command it is given; for a second
 * active tension command it also walks the pattern to learn which tension is in force there.
 * Nothing here changes the document, but results depend on the globals for the current element and
 * the tension and presser bases.
 */
#include "view/ui/info_texts.h"

#include "view/edit_rules.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "app/message_tables.h"
#include "app/pattern_header.h"
#include "view/marks.h"
#include "view/paint_state.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

std::string Int(long v) {
  char b[32];
  std::snprintf(b, sizeof b, "%ld", v);
  return b;
}

// 0.001 mm as millimetres through single precision.
std::string Mm(int v) {
  char b[48];
  std::snprintf(b, sizeof b, "%.3f", double(float(v) / 1000.0f));
  return b;
}

// Looks the position up by comparing it with each node's, so a position that is no longer in the
// list gives null instead of being dereferenced. The cost is one walk of the list.
template <class T>
T* AtPosition(const CTypedPtrList<T*>& list, POSITION pos) {
  if (pos == nullptr) return nullptr;
  for (POSITION p = list.GetHeadPosition(); p != nullptr; list.GetNext(p))
    if (p == pos) return list.GetAt(p);
  return nullptr;
}

// Tries the attribute types in turn instead of going by the sewing kind; an element with none of
// them counts as speed 0.
int SpeedOf(const CSewing& s) {
  if (auto* a = s.AttributeAs<CAtrNormal>()) return a->speed;
  if (auto* a = s.AttributeAs<CAtrJigzag>()) return a->speed;
  if (auto* a = s.AttributeAs<CAtrSaten>()) return a->speed;
  if (auto* a = s.AttributeAs<CAtrTatami>()) return a->speed;
  if (auto* a = s.AttributeAs<CAtrPntSew>()) return a->speed;
  if (auto* a = s.AttributeAs<CAtrGap>()) return a->speed;
  return 0;
}

void FillByKind(const CSewing& s, InfoTexts* t) {
  const std::string speed = Int(InfoMapMaxSpeed(SpeedOf(s)));
  switch (s.kind) {
    case kSewFeed:
      // A feed shows its own speed unmapped, with 0 shown as 50; without a gap attribute both
      // fields stay unset. The stitched kinds below write the mapped speed even when their
      // attribute is missing.
      if (auto* a = s.AttributeAs<CAtrGap>()) {
        (*t)[662] = Mm(a->pitch);
        (*t)[670] = Int(a->speed == 0 ? 50 : a->speed);
      }
      break;
    case kSewPoint: (*t)[670] = speed; break;
    case kSewNormal:
      if (auto* a = s.AttributeAs<CAtrNormal>()) (*t)[662] = Mm(a->pitch);
      (*t)[670] = speed;
      break;
    case kSewZigzag:
    case kSewStaggered:
      if (auto* a = s.AttributeAs<CAtrJigzag>()) {
        (*t)[662] = Mm(a->zigzagPitch);
        (*t)[666] = Mm(a->width);
      }
      (*t)[670] = speed;
      break;
    case kSewSatin:
    case kSewHorizontalZigzag:
      if (auto* a = s.AttributeAs<CAtrSaten>()) (*t)[664] = Mm(a->satinPitch);
      (*t)[670] = speed;
      break;
    case kSewAreaTatami:
      if (auto* a = s.AttributeAs<CAtrTatami>()) {
        (*t)[662] = Mm(a->normalPitch);
        (*t)[664] = Mm(a->tatamiPitch);
      }
      (*t)[670] = speed;
      break;
    case kSewBackTack:
      if (auto* a = s.AttributeAs<CAtrPntSew>()) (*t)[668] = Int(a->backTackCount);
      (*t)[670] = speed;
      break;
    default: break;
  }
}

// Commands in pattern order: the pattern-level chain, then each element's
// chains by needle point.
std::vector<const CMachine*> CommandsInPatternOrder(const CVRD42KDoc& doc) {
  std::vector<const CMachine*> out;
  // A chain that loops back on itself would never reach null, so each walk ends after at most one
  // command more than the document's list holds.
  const ptrdiff_t guard = doc.commandList.GetCount() + 1;
  auto chain = [&](const CMachine* c) {
    for (ptrdiff_t g = guard; c != nullptr && g-- > 0; c = c->next) out.push_back(c);
  };
  chain(PatternChainHead(doc));
  for (const CSewing* s : doc.sewingList) {
    std::vector<std::pair<int, const CMachine*>> heads;
    for (size_t k = 0; k < s->chainHeads.size() && k < s->chainNeedleIndexes.size(); ++k)
      heads.emplace_back(s->chainNeedleIndexes[k], s->chainHeads[k]);
    // Stable, so chains at the same needle point keep the order in which the element stores them.
    std::stable_sort(heads.begin(), heads.end(),
                     [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& h : heads) chain(h.second);
  }
  return out;
}

}  // namespace

int InfoMapMaxSpeed(int speed) { return sq5::MapMaxSpeed(speed); }

// The base plus the last active tension set up to and including the command. With base 30 and
// settings 2, then 5, a command between them gets 32. A command that is not found in the pattern
// gets the value at the pattern's end.
int ActiveTensionAtCommand(const CVRD42KDoc& doc, const CMachine* command) {
  int last = 0;
  for (const CMachine* c : CommandsInPatternOrder(doc)) {
    // Comes before the comparison so that a tension command counts its own value.
    if (c->kind == kCmdActiveTension) last = c->parameter1;
    if (c == command) break;
  }
  return g_ActiveTensionBase + last;
}

InfoTexts ShapeInfoTexts(const CShape& shape) {
  return {{658, TableTextAt(g_ShapeKindTable, shape.kind)}, {674, Int(shape.pointCount)}};
}

InfoTexts PointShapeInfoTexts(const CPntShape& pointShape) {
  return {{658, TableTextAt(g_ShapeKindTable, 9)}, {674, Int(pointShape.pointCount)}};
}

InfoTexts SewingInfoTexts(const CSewing& sewing) {
  InfoTexts t;
  t[655] = TableTextAt(g_SewingKindTable, sewing.kind);
  t[672] = Int(sewing.needleCount);
  FillByKind(sewing, &t);
  // Other kinds leave the shape's fields out, and ElementInfoTexts then shows them blank.
  const bool showsShape =
      sewing.kind == kSewNormal || sewing.kind == kSewZigzag || sewing.kind == kSewStaggered;
  if (showsShape && sewing.sourceShape != nullptr) {
    t[658] = TableTextAt(g_ShapeKindTable, sewing.sourceShape->kind);
    t[674] = Int(sewing.sourceShape->pointCount);
  }
  return t;
}

InfoTexts ElementInfoTexts(const CVRD42KDoc& doc) {
  InfoTexts t;
  // Every control gets a blank first, so texts of the previously shown element do not linger when
  // the new one fills fewer fields or no element is found.
  for (int id : kElementInfoControls) t[id] = "";
  InfoTexts filled;
  if (g_CurElementKind == 1) {
    if (CShape* e = AtPosition(doc.shapeList, g_CurShapePos)) filled = ShapeInfoTexts(*e);
  } else if (g_CurElementKind == 3) {
    if (CPntShape* e = AtPosition(doc.pointShapeList, g_CurPointShapePos))
      filled = PointShapeInfoTexts(*e);
  } else if (g_CurElementKind == 2) {
    if (CSewing* e = AtPosition(doc.sewingList, g_CurSewingPos)) filled = SewingInfoTexts(*e);
  }
  for (auto& [id, text] : filled) t[id] = text;
  return t;
}

InfoTexts CommandInfoTexts(const CVRD42KDoc& doc, const CMachine* c) {
  InfoTexts t{{678, ""}, {676, ""}, {680, ""}};
  // No command gives three blank fields, which clears the window.
  if (c == nullptr) return t;
  t[678] = TableTextAt(g_CommandKindTable, c->kind);
  const int p1 = c->parameter1;
  const std::string sep = "  :  ";
  char b[48];
  switch (c->kind) {
    case kCmdStop:
      t[676] = TableTextAt(g_StopLiftTable, p1);
      t[680] = TableTextAt(g_StopPositionTable, int(c->parameter2));
      break;
    case kCmdPresserHeight: case kCmdExternalOutput: case kCmdExternalInput: case kCmdDelay:
    case kCmdColourChange: case kCmdNeedleBarRotation: case kCmdOption1: case kCmdOption2:
      t[676] = Int(p1);
      break;
    case kCmdActiveTension: t[676] = Int(p1) + sep + Int(long(p1) + g_ActiveTensionBase); break;
    case kCmdEasing:
      std::snprintf(b, sizeof b, "%.1f", double(float(p1) / 10.0f));
      t[676] = b;
      break;
    case kCmdPresserIncrement: t[676] = Int(p1) + sep + Int(long(p1) + g_PresserHeightBase); break;
    case kCmdMachineStop: t[676] = TableTextAt(g_StopPositionTable, p1); break;
    case kCmdSewingSpeed: t[676] = Int(InfoMapMaxSpeed(p1)); break;
    case kCmdFeedSpeed: t[676] = Int(p1 == 0 ? 50 : p1); break;
    case kCmdActiveTension2:
      // Shows the offset, then the sum of both bases, the first tension in force here and the
      // offset: with bases 10 and 30, a first tension of 2 and an offset of 5, "5  :  47".
      t[676] = Int(p1) + sep +
               Int(long(g_ActiveTension2Base) + ActiveTensionAtCommand(doc, c) + p1);
      break;
    case kCmdThicknessDetection:
      t[676] = Int(p1);
      t[680] = Int(long(c->parameter2));
      break;
    default: break;
  }
  return t;
}

}  // namespace sq5
