/*
 * Supplies the settings of sewing elements and selects the dialog that asks for them. The
 * g_Current values are the shared state: LoadAttributeSettings fills them from an existing
 * element, and ValuesForNewSewing reads them when dialog values are wanted, otherwise falling back
 * on the pattern's conditions. NewSewingAttribute turns the chosen values into the attribute class
 * that fits the element's kind. The dialog functions prepare g_DialogInputs before opening a
 * dialog and return 1 to go on, also when no dialog is shown.
 */
#include "editing/sewing_attributes.h"

#include "app/current_setting_block.h"
#include "app/pattern_header.h"
#include "view/edit_rules.h"
#include "app/editor_globals.h"
#include "view/tool.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

// Template ids of the attribute dialogs.
enum AttributeDialog {
  kDlgNormal = 116, kDlgZigzag = 117, kDlgSatin = 118, kDlgAreaTatami = 119,
  kDlgBackTack = 121, kDlgOffset = 183, kDlgMultiple = 184, kDlgStaggered = 206,
  kDlgHorizontalZigzag = 1120,
};

// What the attribute dialogs are told of the shape being sewn: the
// polyline options of normal sewing apply to polylines, polygons and
// compound curves with a polyline part (and to the shape-kind change).
void SetDialogInputs() {
  const CShape* shape = g_PickedShape;
  // One polyline segment anywhere in the table is enough to switch the options on.
  bool polylinePart = false;
  if (shape != nullptr && shape->segmentTable != nullptr)
    for (uint8_t kind : shape->segmentTable->segmentKinds) polylinePart |= kind == kSegmentPolyline;
  g_DialogInputs.normalOptions =
      g_SubTool == kSubChangeShapeKind ||
      (shape != nullptr && (shape->kind == kShapePolyline || shape->kind == kShapePolygon ||
                            polylinePart));
}

}  // namespace

// Speed and pitch are set for every kind, then the switch adds or replaces what the kind needs.
// Fields that a kind does not use keep the defaults of SewingValues.
SewingValues ValuesForNewSewing(int kind, int useDialogValues) {
  SewingValues v;
  const bool dialog = useDialogValues != 0;
  const int maxSpeed = MapMaxSpeed(g_MaxSewSpeed);
  v.speed = dialog ? g_CurrentSewingSpeed : maxSpeed;
  v.pitch = dialog ? g_CurrentSewingPitch : g_PitchNormal;
  switch (kind) {
    case kSewFeed:
      v.feedPitch = dialog ? g_CurrentFeedPitch : g_PitchFeed;
      v.feedSpeed = dialog ? g_CurrentFeedSpeed : g_FeedSpeedDefault;
      break;
    case kSewZigzag:
    case kSewStaggered:
      // The first field of the attribute is always the condition pitch.
      v.pitch = g_PitchNormal;
      if (dialog) {
        v.zigzagPitch = g_CurrentZigzagPitch;
        v.zigzagWidth = g_CurrentZigzagWidth;
        v.direction = g_CurrentZigzagDirection != 0 ? 1 : 0;
        // Base line belongs to zigzag and stagger kind to staggered sewing. Each is forced to 0
        // for the other kind, so a setting left from earlier sewing does not get into the new
        // attribute.
        v.baseLine = kind == kSewZigzag && g_CurrentZigzagBaseLine != 0 ? 1 : 0;
        v.staggerKind = kind == kSewStaggered ? g_CurrentStaggerKind : 0;
      } else {
        // Staggered stitches without a dialog use the staggered conditions,
        // and the attribute records the same values.
        v.zigzagPitch = kind == kSewStaggered ? g_PitchStaggered : g_PitchZigzag;
        v.zigzagWidth = kind == kSewStaggered ? g_WidthStaggered : g_WidthZigzag;
        v.staggerKind = kind == kSewStaggered ? 1 : 0;
      }
      break;
    case kSewSatin:
      // zigzagPitch carries the kind's own pitch for satin, tatami and horizontal zigzag as well;
      // NewSewingAttribute stores it as satinPitch or tatamiPitch.
      v.zigzagPitch = dialog ? g_CurrentSatinPitch : g_PitchSatin;
      v.option = 1;
      break;
    case kSewAreaTatami:
      v.zigzagPitch = dialog ? g_CurrentTatamiPitch : g_PitchTatami;
      break;
    case kSewBackTack:
      v.backTackDouble = dialog ? g_CurrentBackTackDouble : 0;
      v.backTackCount = dialog ? g_CurrentBackTackCount : 0;
      break;
    case kSewHorizontalZigzag:
      v.zigzagPitch = dialog ? g_CurrentHZigzagPitch : g_PitchHorizontalZigzag;
      // Without the dialog the stitches are made in Z form (option 1),
      // and the attribute records that form.
      v.option = dialog ? g_CurrentHZigzagOption : 1;
      break;
    default:
      break;
  }
  return v;
}

// Returns the new attribute, which the element then owns, or null if the allocation failed. For a
// kind without an attribute class it returns the element itself, so a non-null result means
// success but is not necessarily an attribute.
CObject* NewSewingAttribute(CSewing& element, int useDialogValues) {
  const SewingValues v = ValuesForNewSewing(element.kind, useDialogValues);
  CObject* made = nullptr;
  switch (element.kind) {
    case kSewFeed:
      if (CAtrGap* a = NewAtrGap()) {
        a->pitch = v.feedPitch;
        // The speed is narrowed to a signed byte, so 200 is stored as -56. LoadAttributeSettings
        // masks it to get 200 back.
        a->speed = static_cast<int8_t>(v.feedSpeed);
        made = a;
      }
      break;
    case kSewPoint:
    // Point sewing shares this class with back-tacks; its back-tack fields hold the defaults,
    // since ValuesForNewSewing sets them only for kSewBackTack.
    case kSewBackTack:
      if (CAtrPntSew* a = NewAtrPntSew()) {
        a->speed = v.speed;
        a->doubleBackTack = v.backTackDouble;
        a->backTackCount = v.backTackCount;
        made = a;
      }
      break;
    case kSewNormal:
      if (CAtrNormal* a = NewAtrNormal()) {
        a->pitch = v.pitch;
        a->speed = v.speed;
        a->thirdValue = 1;
        made = a;
      }
      break;
    case kSewZigzag:
    case kSewStaggered:
      if (CAtrJigzag* a = NewAtrJigzag()) {
        a->normalPitch = v.pitch;
        a->zigzagPitch = v.zigzagPitch;
        a->width = v.zigzagWidth;
        a->speed = v.speed;
        a->direction = static_cast<uint32_t>(v.direction);
        a->staggerKind = v.staggerKind;
        a->baseLine = static_cast<uint32_t>(v.baseLine);
        made = a;
      }
      break;
    case kSewSatin:
    case kSewHorizontalZigzag:
      if (CAtrSaten* a = NewAtrSaten()) {
        a->normalPitch = v.pitch;
        a->satinPitch = v.zigzagPitch;
        a->speed = v.speed;
        a->option = static_cast<uint8_t>(v.option);
        made = a;
      }
      break;
    case kSewAreaTatami:
      if (CAtrTatami* a = NewAtrTatami()) {
        a->normalPitch = v.pitch;
        a->tatamiPitch = v.zigzagPitch;
        a->speed = v.speed;
        made = a;
      }
      break;
    default:
      return &element;  // no attribute class: nothing to make
  }
  // The old attribute is deleted only when the new one exists, so a failure leaves the element as
  // it was.
  if (made == nullptr) return nullptr;
  delete element.attribute;
  element.attribute = made;
  g_EditChangeFlags |= 4;
  return made;
}

// Takes the opposite way to NewSewingAttribute, with the same pairing of kind and class. If the
// attribute is missing or of another class, AttributeAs gives null and the current settings stay
// unchanged.
void LoadAttributeSettings(const CSewing& element) {
  switch (element.kind) {
    case kSewFeed:
      if (const auto* a = element.AttributeAs<CAtrGap>()) {
        g_CurrentFeedPitch = a->pitch;
        // Masking to the low byte undoes the signed storage: -56 becomes 200.
        g_CurrentFeedSpeed = static_cast<uint8_t>(a->speed & 0xFF);
      }
      break;
    case kSewPoint:
      if (const auto* a = element.AttributeAs<CAtrPntSew>()) g_CurrentSewingSpeed = a->speed;
      break;
    case kSewNormal:
      if (const auto* a = element.AttributeAs<CAtrNormal>()) {
        g_CurrentSewingPitch = a->pitch;
        g_CurrentSewingSpeed = a->speed;
      }
      break;
    case kSewZigzag:
    case kSewStaggered:
      if (const auto* a = element.AttributeAs<CAtrJigzag>()) {
        g_CurrentZigzagPitch = a->zigzagPitch;
        g_CurrentZigzagWidth = a->width;
        g_CurrentZigzagDirection = a->direction != 0 ? 1 : 0;
        g_CurrentSewingSpeed = a->speed;
        if (element.kind == kSewZigzag) {
          g_CurrentZigzagBaseLine = a->baseLine != 0 ? 1 : 0;
        } else {
          g_CurrentStaggerKind = a->staggerKind;
          // Staggered sewing has no base line, so the setting is cleared. Loading a zigzag, in
          // contrast, leaves the stagger kind alone.
          g_CurrentZigzagBaseLine = 0;
        }
      }
      break;
    case kSewSatin:
      if (const auto* a = element.AttributeAs<CAtrSaten>()) {
        g_CurrentSewingPitch = a->normalPitch;
        g_CurrentSatinPitch = a->satinPitch;
        g_CurrentSewingSpeed = a->speed;
      }
      break;
    case kSewAreaTatami:
      if (const auto* a = element.AttributeAs<CAtrTatami>()) {
        g_CurrentSewingPitch = a->normalPitch;
        g_CurrentTatamiPitch = a->tatamiPitch;
        g_CurrentSewingSpeed = a->speed;
      }
      break;
    case kSewBackTack:
      if (const auto* a = element.AttributeAs<CAtrPntSew>()) {
        g_CurrentBackTackCount = a->backTackCount;
        g_CurrentSewingSpeed = a->speed;
      }
      break;
    case kSewHorizontalZigzag:
      if (const auto* a = element.AttributeAs<CAtrSaten>()) {
        g_CurrentSewingPitch = a->normalPitch;
        // The class is the same as for satin, but the pitch goes to a setting of its own, so
        // loading one kind does not disturb the pitch of the other.
        g_CurrentHZigzagPitch = a->satinPitch;
        g_CurrentSewingSpeed = a->speed;
        g_CurrentHZigzagOption = a->option;
      }
      break;
    default:
      break;
  }
}

// In the shape state the second tool names the sewing to be made, except for offset shapes, which
// keep their own code. In other states the sub-tool is the code.
int SewingToolCode() {
  if (g_ToolState == kStateShape)
    return g_SubTool == kSubOffsetShape ? kSubOffsetShape : SharedToolInput().secondTool;
  return g_SubTool;
}

int RunSewingAttributeDialog() {
  const int code = SewingToolCode();
  // Codes 14 and 27 always open their dialog. The others do so only while g_ShowConfirmWindow is
  // 1; otherwise the result is 1, as if the dialog had been accepted.
  if (code != 14 && code != 27 && g_ShowConfirmWindow != 1) return 1;
  SetDialogInputs();
  switch (code) {
    case 14: return HostRunDialog(kDlgOffset);
    case 22: return HostRunDialog(kDlgSatin);
    case 23: return HostRunDialog(kDlgNormal);
    case 24: return HostRunDialog(kDlgZigzag);
    case 25: return HostRunDialog(kDlgAreaTatami);
    case 27: return HostRunDialog(kDlgBackTack);
    case 34: return HostRunDialog(kDlgStaggered);
    case 36: return HostRunDialog(kDlgHorizontalZigzag);
    default: return 1;
  }
}

int RunMultipleSewingDialog() {
  SetDialogInputs();
  const int result = HostRunDialog(kDlgMultiple);
  // Any result but 1 ends here, before the dialog for the layer's own values is offered.
  if (result != 1) return result;
  if (g_ShowConfirmWindow != 1) return 1;
  if (g_CurrentLayerType == kSewNormal) return HostRunDialog(kDlgNormal);
  if (g_CurrentLayerType == kSewZigzag) return HostRunDialog(kDlgZigzag);
  // Any layer type other than normal and zigzag gets the staggered dialog.
  return HostRunDialog(kDlgStaggered);
}

}  // namespace sq5
