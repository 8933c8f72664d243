// The range of every value a pattern document stores, as this system writes
// it: the reader refuses a file holding a value outside its range (naming
// the field), and a document checked after reading holds only values inside
// them. One visitor walks the header or one object and hands each value
// over with its field name and range; the reader and the checks of a loaded
// document share it, so each range is stated here once.
//
// Lengths are 0.001 mm, positions machine units, display and mark points
// view units. Documents of versions 1 and 2 hold lengths in 0.01 mm: their
// lengths are visited in the units they will have once upgraded (ten times
// what is stored), so a value is judged as the editor will see it.
//
// Values the pattern derives from its elements (the total stitch count,
// display points) are not visited: reading a file sets them from the
// elements (sq5::RepairDerivedValues, app/document_check.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "app/elements.h"
#include "app/pattern_header.h"
#include "kernel/kernel_types.h"

namespace sq5 {

// Pitches, widths, radii and the header's further lengths: none reaches
// past the coordinate limit.
inline constexpr int64_t kLargestStoredPitch = kCoordLimit;
// Resolution, 0.001 mm per machine unit.
inline constexpr int64_t kLargestResolution = 1000;
// Sewing speeds in stitches per minute (0 stands for the model's largest):
// every speed edit holds four digits, and the model table takes no model
// faster than this.
inline constexpr int64_t kLargestSewSpeed = 9999;
// Feed speed codes: 1 to 49 times 10 mm/s, 0 (or 50) for the top entry.
inline constexpr int64_t kLargestFeedSpeedCode = 50;
// Command parameters, reference values and their limits: typed into edits
// of at most four characters, or read from machine data with at most four
// digits.
inline constexpr int64_t kLargestSetting = 9999;
// Values of a byte's range: the machine-data code, the second, third and
// fourth values of a command, the spare value of a sewing element (older
// files hold small values in the last three; this system copies them).
inline constexpr int64_t kLargestByteValue = 255;
// View units (canvas, scroll position, command marks): the view adds a
// scroll position, half the canvas and an offset in int; each stays below
// 2^30 so that no such sum overflows.
inline constexpr int64_t kLargestViewValue = int64_t{1} << 30;

// A visitor is called as visit(field, part, value, low, high), the field's
// name being `field` followed by `part` (often empty).
template <class Visit>
void VisitPosition(Visit& visit, std::string_view field, IntPoint p, int64_t limit = kCoordLimit) {
  visit(field, " x", p.x, -limit, limit);
  visit(field, " y", p.y, -limit, limit);
}

template <class Visit>
void VisitBox(Visit& visit, std::string_view field, IntPoint upper, IntPoint lower,
              int64_t limit = kCoordLimit) {
  visit(field, " upper corner x", upper.x, -limit, limit);
  visit(field, " upper corner y", upper.y, -limit, limit);
  visit(field, " lower corner x", lower.x, -limit, limit);
  visit(field, " lower corner y", lower.y, -limit, limit);
}

// The factors that turn a header's lengths into 0.001 mm: 10 for the
// lengths a version 1 or 2 document holds (those of version 2 on only for
// version 2) until they are upgraded, else 1.
struct HeaderUnits {
  int lengths = 1;     // resolution, areas, pitches and offsets of every version
  int version2 = 1;    // the edit area, staggered values and corner radius
};
HeaderUnits UnitsOfLoadedHeader(int version, bool upgraded);

// Every value of a header with a range.
template <class Visit>
void VisitHeaderValues(const PatternHeader& h, HeaderUnits units, Visit&& visit) {
  const auto length = [&](int32_t v) { return int64_t{v} * units.lengths; };
  const auto length2 = [&](int32_t v) { return int64_t{v} * units.version2; };
  const int64_t resolution = length(h.resolution);
  visit("resolution", "", resolution, 0, kLargestResolution);
  // The edit area and the sewing area in 0.001 mm: the edit area's corners
  // lie within the coordinate limit at the pattern's resolution, the sewing
  // area is the distance between two of them.
  const int64_t unit = resolution > 0 ? resolution : 1;
  const int64_t area = int64_t{kCoordLimit} * unit;
  visit("sewing area", " x", length(h.sewingAreaX), -2 * area, 2 * area);
  visit("sewing area", " y", length(h.sewingAreaY), -2 * area, 2 * area);
  // The edit area came with version 2; version 1 keeps what the document held.
  static const char* const kEditArea[] = {" left", " top", " right", " bottom"};
  for (int i = 0; i < 4; ++i) visit("edit area", kEditArea[i], length2(h.editArea[i]), -area, area);
  visit("canvas", " width", h.canvasWidth, 0, kLargestViewValue);
  visit("canvas", " height", h.canvasHeight, 0, kLargestViewValue);
  visit("scroll position", " x", h.scrollPosX, -kLargestViewValue, kLargestViewValue);
  visit("scroll position", " y", h.scrollPosY, -kLargestViewValue, kLargestViewValue);
  VisitPosition(visit, "extents upper corner", h.dataMaxPoint);
  VisitPosition(visit, "extents lower corner", h.dataMinPoint);
  VisitPosition(visit, "origin", h.patternOrigin);
  VisitPosition(visit, "layer offset", h.layerOffset, 2 * int64_t{kCoordLimit});
  VisitPosition(visit, "bitmap position", h.bitmapPosition);
  const struct {
    const char* name;
    int64_t value;
  } pitches[] = {{"smallest sewing pitch", length(h.minSewPitch)},
                 {"largest sewing pitch", length(h.maxSewPitch)},
                 {"smallest feed pitch", length(h.minFeedPitch)},
                 {"largest feed pitch", length(h.maxFeedPitch)},
                 {"normal pitch", length(h.pitchNormal)},
                 {"feed pitch", length(h.pitchFeed)},
                 {"zigzag pitch", length(h.pitchZigzag)},
                 {"zigzag width", length(h.widthZigzag)},
                 {"satin pitch", length(h.pitchSatin)},
                 {"tatami pitch", length(h.pitchTatami)},
                 {"grid pitch", length(h.gridPitch)},
                 {"spare length", length(h.spare)},
                 {"staggered pitch", length2(h.pitchStaggered)},
                 {"staggered width", length2(h.widthStaggered)},
                 {"corner radius", length2(h.cornerRadius)},
                 // came with version 5: never upgraded
                 {"horizontal-zigzag pitch", h.pitchHorizontalZigzag}};
  for (const auto& p : pitches) visit(p.name, "", p.value, 0, kLargestStoredPitch);
  // The two offset values take the model's resolution on a model change.
  visit("offset distance", "", length(h.offsetDistance), 0, kLargestResolution);
  visit("second offset value", "", length(h.offsetValue2), 0, kLargestResolution);
  visit("largest sewing speed", "", h.maxSewSpeed, 0, kLargestSewSpeed);
  visit("feed speed", "", h.feedSpeedDefault, 0, kLargestFeedSpeedCode);
  visit("clamp reverse", "", h.clampReverse, 0, 1);
  visit("grid shown flag", "", h.gridShown, 0, 1);
  visit("grid snap flag", "", h.gridSnap, 0, 1);
  visit("grid printed flag", "", h.gridPrinted, 0, 1);
  // The machine-data code is the kind byte of a machine-data header line,
  // which the header reader keeps sign-extended (0x80 to 0xFF as -128 to
  // -1): a byte either way, written back as the same byte.
  visit("machine-data code", "", h.machineDataCode, -128, kLargestByteValue);
  visit("active-tension reference", "", h.activeTensionBase, -kLargestSetting, kLargestSetting);
  visit("active-tension lowest value", "", h.activeTensionBaseMin, -kLargestSetting, kLargestSetting);
  visit("active-tension highest value", "", h.activeTensionBaseMax, -kLargestSetting, kLargestSetting);
  visit("presser-height reference", "", h.presserHeightBase, -kLargestSetting, kLargestSetting);
  visit("presser-height lowest value", "", h.presserHeightBaseMin, -kLargestSetting, kLargestSetting);
  visit("presser-height highest value", "", h.presserHeightBaseMax, -kLargestSetting, kLargestSetting);
  static const char* const kSides[] = {"left margin", "top margin", "right margin", "bottom margin"};
  for (int i = 0; i < 4; ++i) visit(kSides[i], "", h.margins[i], 0, 50);
  static const char* const kFlags[] = {"print axes flag", "print edit size flag",
                                       "print needle points flag", "colour mode",
                                       "print management information flag"};
  for (int i = 0; i < 5; ++i) visit(kFlags[i], "", h.printFlags[i], 0, i == 3 ? 2 : 1);
  visit("sewing-line width", "", h.sewingLineWidth, 0, 5);
  visit("shape-line width", "", h.shapeLineWidth, 0, 5);
  visit("grid print style", "", h.gridPrintStyle, 0, 1);
  // The page set-up: a paper size of the Windows codes up to B4 (8 A3,
  // 9 A4, 12 B4; 0 unset), an orientation 1 portrait or 2 landscape (0
  // unset), a grid interval of 0.1 to 1000 mm in 0.1 mm (0 unset).
  visit("paper size", "", h.paperSize, 0, 12);
  visit("orientation", "", h.orientation, 0, 2);
  visit("grid print interval", "", h.gridPrintInterval, 0, 10000);
}

// The factor that turns the sewing element's attribute lengths into 0.001
// mm, the header's length factor being `lengths`: `lengths` for the
// attribute of its sewing kind (the one the upgrade of a version 1 or 2
// document multiplies), else 1.
int AttributeLengthFactor(const CSewing& sewing, int lengths);

// The values of one attribute of class `cls`; `factor` as for the header's
// lengths (10 for an attribute that the upgrade of an old document will
// multiply).
template <class Visit>
void VisitAttributeValues(const CObject& a, const CRuntimeClass* cls, int factor, Visit&& visit) {
  const auto pitch = [&](std::string_view field, int32_t v) {
    visit(field, "", int64_t{v} * factor, 0, kLargestStoredPitch);
  };
  const auto speed = [&](int32_t v) { visit("sewing speed", "", v, 0, kLargestSewSpeed); };
  if (cls == &CAtrGap::runtimeClass) {
    const auto& g = static_cast<const CAtrGap&>(a);
    pitch("feed pitch", g.pitch);
    visit("feed speed", "", g.speed, 0, kLargestFeedSpeedCode);
  } else if (cls == &CAtrNormal::runtimeClass) {
    const auto& n = static_cast<const CAtrNormal&>(a);
    pitch("sewing pitch", n.pitch);
    speed(n.speed);
    visit("normal sewing third value", "", n.thirdValue, 0, 1);
  } else if (cls == &CAtrPntSew::runtimeClass) {
    const auto& p = static_cast<const CAtrPntSew&>(a);
    speed(p.speed);
    visit("back-tack count", "", p.backTackCount, 0, kMaxListPoints);
    visit("double back-tack flag", "", p.doubleBackTack, 0, 1);
  } else if (cls == &CAtrJigzag::runtimeClass) {
    const auto& z = static_cast<const CAtrJigzag&>(a);
    pitch("zigzag normal pitch", z.normalPitch);
    pitch("zigzag pitch", z.zigzagPitch);
    pitch("zigzag width", z.width);
    speed(z.speed);
    visit("zigzag direction", "", z.direction, 0, 1);
    visit("stagger kind", "", z.staggerKind, 0, 2);
    visit("zigzag base line", "", z.baseLine, 0, 1);
  } else if (cls == &CAtrSaten::runtimeClass) {
    const auto& z = static_cast<const CAtrSaten&>(a);
    pitch("satin normal pitch", z.normalPitch);
    pitch("satin pitch", z.satinPitch);
    speed(z.speed);
  } else if (cls == &CAtrTatami::runtimeClass) {
    const auto& z = static_cast<const CAtrTatami&>(a);
    pitch("tatami normal pitch", z.normalPitch);
    pitch("tatami pitch", z.tatamiPitch);
    speed(z.speed);
    VisitPosition(visit, "tatami point 1", z.point1);
    VisitPosition(visit, "tatami point 2", z.point2);
  }
}

template <class Visit>
void VisitAttributeValues(const CObject& a, int factor, Visit&& visit) {
  VisitAttributeValues(a, a.GetRuntimeClass(), factor, visit);
}

// The single values of a shape, point shape, sewing element or command
// (not its attribute, and not its point lists, whose checks walk them).
template <class Visit>
void VisitElementValues(const CShape& e, Visit&& visit) {
  visit("shape flag", "", e.flag, 0, 1);
  visit("shape kind", "", e.kind, 0, 9);
  VisitBox(visit, "shape box", e.maxPoint, e.minPoint);
  VisitPosition(visit, "shape start point", e.startPoint);
  VisitPosition(visit, "shape end point", e.endPoint);
}

template <class Visit>
void VisitElementValues(const CPntShape& e, Visit&& visit) {
  visit("point shape flag", "", e.flag, 0, 1);
  VisitBox(visit, "point shape box", e.maxPoint, e.minPoint);
}

template <class Visit>
void VisitElementValues(const CSewing& e, Visit&& visit) {
  visit("sewing flag", "", e.flag, 0, 1);
  visit("sewing kind", "", e.kind, 0, kSewHorizontalZigzag);
  VisitBox(visit, "sewing box", e.maxPoint, e.minPoint);
  VisitPosition(visit, "sewing start point", e.startPoint);
  VisitPosition(visit, "sewing end point", e.endPoint);
  visit("back-tack flags", "", e.backTackFlags, 0, 3);
  visit("sewing spare value", "", e.editState, 0, kLargestByteValue);
  visit("no-scale flag", "", e.noScaleFlag, 0, 1);
}

template <class Visit>
void VisitElementValues(const CMachine& e, Visit&& visit) {
  visit("command flag", "", e.flag, 0, 1);
  visit("command kind", "", e.kind, 0, kCmdOption2);
  VisitBox(visit, "command mark box", e.maxPoint, e.minPoint, kLargestViewValue);
  VisitPosition(visit, "command anchor", e.anchorPoint, kLargestViewValue);
  VisitPosition(visit, "command mark", e.markPoint, kLargestViewValue);
  if (e.kind == kCmdSewingSpeed)
    visit("command parameter 1", "", e.parameter1, 0, kLargestSewSpeed);
  else
    visit("command parameter 1", "", e.parameter1, -kLargestSetting, kLargestSetting);
  visit("command parameter 2", "", e.parameter2, 0, kLargestByteValue);
  visit("command third value", "", e.thirdValue, 0, kLargestByteValue);
  visit("command fourth value", "", e.fourthValue, 0, kLargestByteValue);
}

// The same for an object of any class (nothing for other classes).
template <class Visit>
void VisitElementValues(const CObject& object, Visit&& visit) {
  const CRuntimeClass* cls = object.GetRuntimeClass();
  if (cls == &CShape::runtimeClass)
    VisitElementValues(static_cast<const CShape&>(object), visit);
  else if (cls == &CPntShape::runtimeClass)
    VisitElementValues(static_cast<const CPntShape&>(object), visit);
  else if (cls == &CSewing::runtimeClass)
    VisitElementValues(static_cast<const CSewing&>(object), visit);
  else if (cls == &CMachine::runtimeClass)
    VisitElementValues(static_cast<const CMachine&>(object), visit);
}

}  // namespace sq5
