// Field rules of the sewing-change and option dialogs: pitch, speed, feed
// speed and needle-point speed of an element being changed, the change of
// its sewing kind, the change of a shape's kind and the offsets of the
// automatic perforation pattern. Commit functions return 0, or the control
// id of the failing field (its message already shown).
#pragma once

#include <array>
#include <string>

#include "platform/providers.h"

namespace sq5 {

// Sewing kinds of elements.
inline constexpr int kKindPoint = 2;
inline constexpr int kKindNormal = 3;
inline constexpr int kKindZigzag = 4;
inline constexpr int kKindStaggered = 10;

// Pitch change: which rows the element's kind shows (sewing pitch 400;
// zigzag pitch 408 and width 420) and the commit by kind.
struct PitchChangeRows {
  bool sewingPitch, zigzagRows;
};
PitchChangeRows PitchChangeRowsFor(int elementKind);
int CommitPitchChange(void* owner, int elementKind, const std::string& sewingPitch,
                      const std::string& zigzagPitch, const std::string& zigzagWidth);

// Speed change (400) and needle-point speed (400): start text and commit
// into g_CurrentSewingSpeed.
std::string SpeedChangeStart(bool changeToolSelected, int elementSpeedCode);
int CommitSpeedChange(void* owner, const std::string& speed, bool needlePoint);

// Attribute change: the radio index of a kind (0 normal, 1 zigzag,
// 2 staggered, 3 point sewing) and back; the attribute dialog the chosen
// kind needs (its template, 0 for none).
int KindRadioIndex(int elementKind);
int KindOfRadioIndex(int index);
int SewingKindDialogFor(int elementKind, int chosenIndex);
// Commits a confirmed change: g_NewSewingType (0 when unchanged) and
// g_KeepTypeOption.
void CommitKindChange(int elementKind, int chosenIndex, int keepOption);

// Shape-kind change: which radio (0 polyline, 1 spline, 2 point sewing,
// 3 feed, 4 point-sequence shape) is preselected and which are disabled,
// by the picked item.
enum class ShapeChangeCase {
  PolylineWithoutSewing,
  PolylineWithSewing,
  PolygonOrCompound,
  OpenSplineWithoutSewing,
  FeedElement,
  PointSewingElement,
};
struct ShapeChangeRadios {
  int preselected;
  std::array<bool, 5> disabled;
};
ShapeChangeRadios ShapeChangeRadiosFor(ShapeChangeCase pickedItem);

// Perforation offsets: X (400) and Y (408) in mm with one decimal.
std::array<std::string, 2> PerforationOffsetStart();
int CommitPerforationOffsets(void* owner, const std::string& x, const std::string& y);
// The automatic perforation pattern that the offset dialog's OK runs: the
// dialog commands provide it when they register the dialog.
class PerforationGeneratorProvider : public Provider {
 public:
  // 0 created; -1 no correction point; -2 too many of them; -99 a feed
  // could not be made (editing/perforation.h). 1: nothing generated.
  virtual int GeneratePerforationPattern() = 0;
};

class PlaceholderPerforationGeneratorProvider final : public PerforationGeneratorProvider {
 public:
  bool IsPlaceholder() const override { return true; }
  int GeneratePerforationPattern() override { return 1; }
};

SQ5_PROVIDER(PerforationGeneratorProvider, PlaceholderPerforationGeneratorProvider,
             "perforation generator");

// Runs the provided generator after the offsets were committed and shows
// its report; returns the generator's result (1 when none is provided).
int RunPerforationGenerator(void* owner);

}  // namespace sq5
