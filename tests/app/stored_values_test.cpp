// Every value a pattern document stores is read only within the range this
// system writes it in: each field's bounds are accepted and the value one
// past them refused with the field named; values derived from the elements
// are set from them; and documents changed byte by byte either are refused
// or hold only values the system writes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/document.h"
#include "app/document_check.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/file_formats.h"
#include "app/stored_ranges.h"
#include "document_test_support.h"
#include "tests/support/changed_bytes.h"

namespace {

using doctest::At;
using doctest::Fixture;
using doctest::LoadBytes;
using doctest::SaveBytes;

class StoredValuesTest : public ::testing::Test {
 protected:
  void SetUp() override { g_StartupDone = 1; }
  void TearDown() override { g_StartupDone = 0; }
};

// Opens bytes as a pattern file, as the open command reads one (the
// lengths of an old version upgraded). Returns 1 or 0.
int Open(CVRD42KDoc& doc, const std::vector<unsigned char>& bytes) {
  static const std::string path =
      ::testing::TempDir() + "/" + std::to_string(getpid()) + "_stored_values.sqd";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  const int result = ReadPatternDocument(path, doc, {}) == 0 ? 1 : 0;
  std::remove(path.c_str());
  return result;
}

// The golden pattern with one change, saved and opened again. Returns the
// result of the open; `failure` gets the reason of a refusal.
int Reload(const std::function<void(CVRD42KDoc&)>& change, std::string* failure,
           CVRD42KDoc* again) {
  CVRD42KDoc doc;
  EXPECT_EQ(LoadBytes(doc, Fixture("golden_v6.sqd")), 1);
  change(doc);
  const auto bytes = SaveBytes(doc);
  const int result = Open(*again, bytes);
  *failure = again->LastFailure();
  return result;
}

CSewing* Sewing(CVRD42KDoc& d, int index) { return At(d.sewingList, index); }
CMachine* Command(CVRD42KDoc& d, int index) { return At(d.commandList, index); }

// The golden pattern's elements: sewing 0 a feed, 1 normal, 2 back-tack,
// 3 zigzag, 4 point sewing, 6 area tatami; commands 0 second origin, 1 sewing speed,
// 2 thread trim, 3 stop.
struct Field {
  const char* name;  // as the refusal names it
  int64_t low, high;
  std::function<void(CVRD42KDoc&, int64_t)> set;
};

const std::vector<Field>& Fields() {
  using namespace sq5;
  const int64_t area = int64_t{kCoordLimit} * 100;  // the golden resolution
  const int64_t view = kLargestViewValue;
  static const std::vector<Field> fields = {
      {"resolution", 0, 1000, [](CVRD42KDoc& d, int64_t v) { d.header.resolution = int32_t(v); }},
      {"sewing area x", -2 * area, 2 * area,
       [](CVRD42KDoc& d, int64_t v) { d.header.sewingAreaX = int32_t(v); }},
      {"sewing area y", -2 * area, 2 * area,
       [](CVRD42KDoc& d, int64_t v) { d.header.sewingAreaY = int32_t(v); }},
      {"edit area left", -area, area, [](CVRD42KDoc& d, int64_t v) { d.header.editArea[0] = int32_t(v); }},
      {"edit area bottom", -area, area, [](CVRD42KDoc& d, int64_t v) { d.header.editArea[3] = int32_t(v); }},
      {"canvas width", 0, view, [](CVRD42KDoc& d, int64_t v) { d.header.canvasWidth = int32_t(v); }},
      {"canvas height", 0, view, [](CVRD42KDoc& d, int64_t v) { d.header.canvasHeight = int32_t(v); }},
      {"scroll position x", -view, view, [](CVRD42KDoc& d, int64_t v) { d.header.scrollPosX = int32_t(v); }},
      {"scroll position y", -view, view, [](CVRD42KDoc& d, int64_t v) { d.header.scrollPosY = int32_t(v); }},
      {"bitmap position x", -kCoordLimit, kCoordLimit,
       [](CVRD42KDoc& d, int64_t v) { d.header.bitmapPosition.x = int32_t(v); }},
      {"bitmap position y", -kCoordLimit, kCoordLimit,
       [](CVRD42KDoc& d, int64_t v) { d.header.bitmapPosition.y = int32_t(v); }},
      {"largest sewing speed", 0, kLargestSewSpeed,
       [](CVRD42KDoc& d, int64_t v) { d.header.maxSewSpeed = int32_t(v); }},
      {"feed speed", 0, kLargestFeedSpeedCode,
       [](CVRD42KDoc& d, int64_t v) { d.header.feedSpeedDefault = uint8_t(v); }},
      {"clamp reverse", 0, 1, [](CVRD42KDoc& d, int64_t v) { d.header.clampReverse = uint8_t(v); }},
      // A header line's kind byte 80 to FF is kept sign-extended.
      {"machine-data code", -128, 255,
       [](CVRD42KDoc& d, int64_t v) { d.header.machineDataCode = int32_t(v); }},
      {"paper size", 0, 12, [](CVRD42KDoc& d, int64_t v) { d.header.paperSize = int16_t(v); }},
      {"orientation", 0, 2, [](CVRD42KDoc& d, int64_t v) { d.header.orientation = int16_t(v); }},
      {"grid print interval", 0, 10000,
       [](CVRD42KDoc& d, int64_t v) { d.header.gridPrintInterval = int32_t(v); }},
      {"offset distance", 0, 1000, [](CVRD42KDoc& d, int64_t v) { d.header.offsetDistance = int32_t(v); }},
      {"second offset value", 0, 1000, [](CVRD42KDoc& d, int64_t v) { d.header.offsetValue2 = int32_t(v); }},
      {"grid pitch", 0, kCoordLimit, [](CVRD42KDoc& d, int64_t v) { d.header.gridPitch = int32_t(v); }},
      {"spare length", 0, kCoordLimit, [](CVRD42KDoc& d, int64_t v) { d.header.spare = int32_t(v); }},
      {"grid shown flag", 0, 1, [](CVRD42KDoc& d, int64_t v) { d.header.gridShown = int32_t(v); }},
      {"grid snap flag", 0, 1, [](CVRD42KDoc& d, int64_t v) { d.header.gridSnap = int32_t(v); }},
      {"grid printed flag", 0, 1, [](CVRD42KDoc& d, int64_t v) { d.header.gridPrinted = uint32_t(v); }},
      {"active-tension reference", -kLargestSetting, kLargestSetting,
       [](CVRD42KDoc& d, int64_t v) { d.header.activeTensionBase = int32_t(v); }},
      {"active-tension lowest value", -kLargestSetting, kLargestSetting,
       [](CVRD42KDoc& d, int64_t v) { d.header.activeTensionBaseMin = int32_t(v); }},
      {"active-tension highest value", -kLargestSetting, kLargestSetting,
       [](CVRD42KDoc& d, int64_t v) { d.header.activeTensionBaseMax = int32_t(v); }},
      {"presser-height reference", -kLargestSetting, kLargestSetting,
       [](CVRD42KDoc& d, int64_t v) { d.header.presserHeightBase = int32_t(v); }},
      {"presser-height lowest value", -kLargestSetting, kLargestSetting,
       [](CVRD42KDoc& d, int64_t v) { d.header.presserHeightBaseMin = int32_t(v); }},
      {"presser-height highest value", -kLargestSetting, kLargestSetting,
       [](CVRD42KDoc& d, int64_t v) { d.header.presserHeightBaseMax = int32_t(v); }},
      // Sewing elements and their attributes.
      {"sewing flag", 0, 1, [](CVRD42KDoc& d, int64_t v) { Sewing(d, 1)->flag = uint32_t(v); }},
      {"sewing spare value", 0, 255, [](CVRD42KDoc& d, int64_t v) { Sewing(d, 1)->editState = int32_t(v); }},
      {"no-scale flag", 0, 1, [](CVRD42KDoc& d, int64_t v) { Sewing(d, 1)->noScaleFlag = uint32_t(v); }},
      {"back-tack flags", 0, 3, [](CVRD42KDoc& d, int64_t v) { Sewing(d, 2)->backTackFlags = uint8_t(v); }},
      {"sewing speed", 0, kLargestSewSpeed,
       [](CVRD42KDoc& d, int64_t v) { Sewing(d, 1)->AttributeAs<CAtrNormal>()->speed = int32_t(v); }},
      {"sewing speed", 0, kLargestSewSpeed,
       [](CVRD42KDoc& d, int64_t v) { Sewing(d, 4)->AttributeAs<CAtrPntSew>()->speed = int32_t(v); }},
      {"feed speed", 0, kLargestFeedSpeedCode,
       [](CVRD42KDoc& d, int64_t v) { Sewing(d, 0)->AttributeAs<CAtrGap>()->speed = int32_t(v); }},
      {"normal sewing third value", 0, 1,
       [](CVRD42KDoc& d, int64_t v) { Sewing(d, 1)->AttributeAs<CAtrNormal>()->thirdValue = uint32_t(v); }},
      {"back-tack count", 0, kMaxListPoints,
       [](CVRD42KDoc& d, int64_t v) { Sewing(d, 2)->AttributeAs<CAtrPntSew>()->backTackCount = int32_t(v); }},
      {"double back-tack flag", 0, 1,
       [](CVRD42KDoc& d, int64_t v) { Sewing(d, 2)->AttributeAs<CAtrPntSew>()->doubleBackTack = int32_t(v); }},
      {"zigzag direction", 0, 1,
       [](CVRD42KDoc& d, int64_t v) { Sewing(d, 3)->AttributeAs<CAtrJigzag>()->direction = uint32_t(v); }},
      {"stagger kind", 0, 2,
       [](CVRD42KDoc& d, int64_t v) { Sewing(d, 3)->AttributeAs<CAtrJigzag>()->staggerKind = int32_t(v); }},
      {"zigzag base line", 0, 1,
       [](CVRD42KDoc& d, int64_t v) { Sewing(d, 3)->AttributeAs<CAtrJigzag>()->baseLine = uint32_t(v); }},
      {"tatami point 1 x", -kCoordLimit, kCoordLimit,
       [](CVRD42KDoc& d, int64_t v) { Sewing(d, 6)->AttributeAs<CAtrTatami>()->point1.x = int32_t(v); }},
      {"tatami point 2 y", -kCoordLimit, kCoordLimit,
       [](CVRD42KDoc& d, int64_t v) { Sewing(d, 6)->AttributeAs<CAtrTatami>()->point2.y = int32_t(v); }},
      {"sewing box upper corner x", -kCoordLimit, kCoordLimit,
       [](CVRD42KDoc& d, int64_t v) { Sewing(d, 1)->maxPoint.x = int32_t(v); }},
      {"sewing box lower corner y", -kCoordLimit, kCoordLimit,
       [](CVRD42KDoc& d, int64_t v) { Sewing(d, 6)->minPoint.y = int32_t(v); }},
      {"sewing end point x", -kCoordLimit, kCoordLimit,
       [](CVRD42KDoc& d, int64_t v) { Sewing(d, 1)->endPoint.x = int32_t(v); }},
      // Shapes.
      {"shape flag", 0, 1, [](CVRD42KDoc& d, int64_t v) { At(d.shapeList, 0)->flag = uint32_t(v); }},
      {"shape kind", 0, 9, [](CVRD42KDoc& d, int64_t v) { At(d.shapeList, 0)->kind = uint8_t(v); }},
      {"shape box lower corner x", -kCoordLimit, kCoordLimit,
       [](CVRD42KDoc& d, int64_t v) { At(d.shapeList, 0)->minPoint.x = int32_t(v); }},
      {"shape start point y", -kCoordLimit, kCoordLimit,
       [](CVRD42KDoc& d, int64_t v) { At(d.shapeList, 0)->startPoint.y = int32_t(v); }},
      {"point shape box upper corner y", -kCoordLimit, kCoordLimit,
       [](CVRD42KDoc& d, int64_t v) { At(d.pointShapeList, 0)->maxPoint.y = int32_t(v); }},
      {"point shape flag", 0, 1, [](CVRD42KDoc& d, int64_t v) { At(d.pointShapeList, 0)->flag = uint32_t(v); }},
      // Commands.
      {"command flag", 0, 1, [](CVRD42KDoc& d, int64_t v) { Command(d, 2)->flag = uint32_t(v); }},
      {"command mark box upper corner x", -view, view,
       [](CVRD42KDoc& d, int64_t v) { Command(d, 2)->maxPoint.x = int32_t(v); }},
      {"command mark box lower corner y", -view, view,
       [](CVRD42KDoc& d, int64_t v) { Command(d, 2)->minPoint.y = int32_t(v); }},
      {"command anchor x", -view, view, [](CVRD42KDoc& d, int64_t v) { Command(d, 2)->anchorPoint.x = int32_t(v); }},
      {"command mark y", -view, view, [](CVRD42KDoc& d, int64_t v) { Command(d, 2)->markPoint.y = int32_t(v); }},
      {"command parameter 1", 0, kLargestSewSpeed,
       [](CVRD42KDoc& d, int64_t v) { Command(d, 1)->parameter1 = int32_t(v); }},
      {"command parameter 1", -kLargestSetting, kLargestSetting,
       [](CVRD42KDoc& d, int64_t v) { Command(d, 3)->parameter1 = int32_t(v); }},
      {"command parameter 2", 0, 255, [](CVRD42KDoc& d, int64_t v) { Command(d, 3)->parameter2 = uint32_t(v); }},
      {"command third value", 0, 255, [](CVRD42KDoc& d, int64_t v) { Command(d, 3)->thirdValue = uint32_t(v); }},
      {"command fourth value", 0, 255, [](CVRD42KDoc& d, int64_t v) { Command(d, 3)->fourthValue = uint32_t(v); }},
  };
  return fields;
}

// Each field at both bounds loads; one past a bound is refused, the
// refusal naming the field.
TEST_F(StoredValuesTest, EachFieldIsReadUpToItsBoundsAndRefusedPastThem) {
  for (const Field& f : Fields()) {
    SCOPED_TRACE(f.name);
    for (const int64_t v : {f.low, f.high}) {
      std::string failure;
      CVRD42KDoc again;
      EXPECT_EQ(Reload([&](CVRD42KDoc& d) { f.set(d, v); }, &failure, &again), 1)
          << v << ": " << failure;
      EXPECT_EQ(sq5::FirstImpossibleValue(again), "") << v;
    }
    // One past each bound (an unsigned field stores -1 as its largest
    // value: refused by the upper bound, under the same name).
    for (const int64_t v : {f.low - 1, f.high + 1}) {
      std::string failure;
      CVRD42KDoc again;
      EXPECT_EQ(Reload([&](CVRD42KDoc& d) { f.set(d, v); }, &failure, &again), 0) << v;
      EXPECT_NE(failure.find(f.name), std::string::npos) << v << ": " << failure;
      EXPECT_EQ(again.LastFailureCause(), CArchiveException::badIndex) << v;
    }
  }
}

// An element's box is derived from its points: a box in range that does
// not match them (a damaged file; the drawing's extents, its printout and
// the picking read it) is made again from the points when the file is
// read, for sewing elements, point shapes and shapes alike.
TEST_F(StoredValuesTest, ElementBoxesAreMadeAgainFromTheirPoints) {
  CVRD42KDoc golden, again;
  ASSERT_EQ(LoadBytes(golden, Fixture("golden_v6.sqd")), 1);
  ASSERT_EQ(Open(golden, SaveBytes(golden)), 1);
  std::string failure;
  ASSERT_EQ(Reload(
                [](CVRD42KDoc& d) {
                  Sewing(d, 1)->maxPoint = IntPoint{1900000, 1900000};
                  Sewing(d, 6)->minPoint = IntPoint{-1900000, 3};
                  At(d.pointShapeList, 0)->minPoint = IntPoint{-1900000, -1900000};
                  At(d.shapeList, 0)->maxPoint = IntPoint{1900000, 5};
                },
                &failure, &again),
            1)
      << failure;
  for (int i : {1, 6}) {
    EXPECT_EQ(Sewing(again, i)->maxPoint, Sewing(golden, i)->maxPoint) << i;
    EXPECT_EQ(Sewing(again, i)->minPoint, Sewing(golden, i)->minPoint) << i;
  }
  EXPECT_EQ(Sewing(golden, 1)->maxPoint, (IntPoint{300, 200}));
  EXPECT_EQ(At(again.pointShapeList, 0)->minPoint, At(golden.pointShapeList, 0)->minPoint);
  EXPECT_EQ(At(again.pointShapeList, 0)->minPoint, (IntPoint{10, 10}));
  EXPECT_EQ(At(again.shapeList, 0)->maxPoint, At(golden.shapeList, 0)->maxPoint);
  EXPECT_LT(At(again.shapeList, 0)->maxPoint.x, 1000);
  IntPoint upper, lower;
  ASSERT_EQ(again.GetDataBounds(0, &upper, &lower), 0);
  EXPECT_LT(upper.x, 1000);
  EXPECT_GT(lower.x, -1000);
}

// Values the pattern derives from its elements are set from them on
// reading: the total stitch count (needle drops of all but feeds), and
// display points that no single zoom gives (made again at zoom 1). Display
// points of one zoom are kept as stored.
TEST_F(StoredValuesTest, DerivedValuesAreSetFromTheElements) {
  std::string failure;
  CVRD42KDoc again;
  ASSERT_EQ(Reload([](CVRD42KDoc& d) { d.header.totalStitchCount = 9175040; }, &failure, &again), 1)
      << failure;
  EXPECT_EQ(again.header.totalStitchCount, 24);

  CVRD42KDoc golden;
  ASSERT_EQ(LoadBytes(golden, Fixture("golden_v6.sqd")), 1);
  EXPECT_EQ(Sewing(golden, 1)->displayPoints[2].x, 2 * 200);  // zoom 2, as stored
  ASSERT_EQ(Reload([](CVRD42KDoc& d) { Sewing(d, 1)->displayPoints[2].x += 7; }, &failure, &again), 1)
      << failure;
  EXPECT_EQ(sq5::FirstImpossibleValue(again), "");
  const CSewing* normal = Sewing(again, 1);
  IntPoint at = normal->startPoint;
  for (size_t i = 0; i < normal->steps.size(); ++i) {
    if (i > 0) at = IntPoint{at.x + normal->steps[i].x, at.y + normal->steps[i].y};
    EXPECT_EQ(normal->displayPoints[i], at) << i;
  }
  EXPECT_EQ(At(again.shapeList, 0)->displayPoints[0], (IntPoint{100, 100}));
  EXPECT_EQ(At(again.pointShapeList, 0)->displayPoints[1], (IntPoint{20, 30}));
}

// The points every display point stands for, in the reader's order
// (shapes, point shapes, sewing elements), as whole numbers, with the
// number of their element in that order.
struct DisplayedPoint {
  IntPoint* display;
  int64_t x, y;
  size_t element;
};
std::vector<DisplayedPoint> DisplayedPoints(CVRD42KDoc& d) {
  std::vector<DisplayedPoint> all;
  size_t element = 0;
  for (CShape* e : d.shapeList) {
    int64_t x = 0, y = 0;
    for (size_t i = 0; i < e->points.size(); ++i) {
      x = i == 0 ? e->points[0].x : x + e->points[i].x;
      y = i == 0 ? e->points[0].y : y + e->points[i].y;
      all.push_back({&e->displayPoints[i], x, y, element});
    }
    ++element;
  }
  for (CPntShape* e : d.pointShapeList) {
    for (size_t i = 0; i < e->points.size(); ++i)
      all.push_back({&e->displayPoints[i], e->points[i].x, e->points[i].y, element});
    ++element;
  }
  for (CSewing* e : d.sewingList) {
    int64_t x = e->startPoint.x, y = e->startPoint.y;
    for (size_t i = 0; i < e->steps.size(); ++i) {
      if (i > 0) x += e->steps[i].x, y += e->steps[i].y;
      all.push_back({&e->displayPoints[i], x, y, element});
    }
    ++element;
  }
  return all;
}

// Display points kept as stored when one zoom gives them all (points equal
// to them, all zero, another zoom with its rounding), made again at zoom 1
// when one is off, whichever element it lies in.
TEST_F(StoredValuesTest, DisplayPointsOfOneZoomAreKeptAndOthersMadeAtZoomOne) {
  // A display point from its point, its number and the number of points.
  using Display = std::function<IntPoint(const DisplayedPoint& p, size_t i, size_t count)>;
  const auto scaled = [](double zoom) -> Display {
    return [zoom](const DisplayedPoint& p, size_t, size_t) {
      return IntPoint{int32_t(std::llround(double(p.x) * zoom)), int32_t(std::llround(double(p.y) * zoom))};
    };
  };
  const Display same = scaled(1);
  const auto sameBut = [&](IntPoint off, std::function<bool(const DisplayedPoint&, size_t, size_t)> where) {
    return Display([=](const DisplayedPoint& p, size_t i, size_t count) {
      IntPoint d = same(p, i, count);
      if (where(p, i, count)) d = IntPoint{d.x + off.x, d.y + off.y};
      return d;
    });
  };
  struct Case {
    const char* name;
    Display display;
    bool kept;
  };
  const Case cases[] = {
      {"points", same, true},
      {"zero", scaled(0), true},
      {"zoom 0.37, rounded", scaled(0.37), true},
      {"zoom 3", scaled(3), true},
      {"points, the last one 2 off", sameBut({0, 2}, [](auto&, size_t i, size_t n) { return i == n - 1; }),
       false},
      {"points, the first one 2 off", sameBut({2, 0}, [](auto&, size_t i, size_t) { return i == 0; }), false},
      {"points, a middle one 1 off", sameBut({-1, 0}, [](auto&, size_t i, size_t n) { return i == n / 2; }),
       true},
      {"points, the second element's zero",
       [&](const DisplayedPoint& p, size_t i, size_t n) { return p.element == 1 ? IntPoint{0, 0} : same(p, i, n); },
       false},
      {"zero but the first element's points",
       [&](const DisplayedPoint& p, size_t i, size_t n) {
         return p.element == 0 ? same(p, i, n) : IntPoint{0, 0};
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string failure;
    CVRD42KDoc again;
    ASSERT_EQ(Reload(
                  [&](CVRD42KDoc& d) {
                    const auto all = DisplayedPoints(d);
                    for (size_t i = 0; i < all.size(); ++i)
                      *all[i].display = c.display(all[i], i, all.size());
                  },
                  &failure, &again),
              1)
        << failure;
    const auto all = DisplayedPoints(again);
    ASSERT_GT(all.back().element, 2u);
    for (size_t i = 0; i < all.size(); ++i)
      EXPECT_EQ(*all[i].display, c.kept ? c.display(all[i], i, all.size()) : same(all[i], i, all.size()))
          << i;
    EXPECT_EQ(sq5::FirstImpossibleValue(again), "");
  }
}

// A sewing element whose start or end point disagrees with its steps (the
// golden pattern's point sewing with its first step 20 units longer, or its
// end point stored elsewhere) is read where the steps put it, as the machine
// data sew it: its start and end points, its box and those of the elements
// after it follow the steps, and its display points are made again (also
// when the file's display points were all equal to their points, which the
// load takes without reading them again).
TEST_F(StoredValuesTest, StartAndEndPointsAreReadWhereTheStepsPutThem) {
  const auto same = [](CVRD42KDoc& d) {
    for (const DisplayedPoint& p : DisplayedPoints(d)) *p.display = IntPoint{int32_t(p.x), int32_t(p.y)};
  };
  struct Case {
    const char* name;
    std::function<void(CVRD42KDoc&)> damage;
    IntPoint start, end, satinStart;  // of the point sewing, and the satin after it
  };
  const Case cases[] = {
      {"first step 20 units longer",
       [](CVRD42KDoc& d) { Sewing(d, 4)->steps[0] = IntPoint{100, -200}; }, {420, 0}, {425, 5}, {430, 10}},
      {"the same, display points equal to the points",
       [&](CVRD42KDoc& d) {
         same(d);
         Sewing(d, 4)->steps[0] = IntPoint{100, -200};
       },
       {420, 0}, {425, 5}, {430, 10}},
      {"end point elsewhere", [](CVRD42KDoc& d) { Sewing(d, 4)->endPoint = IntPoint{-7, 9}; }, {400, 0},
       {405, 5}, {410, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string failure;
    CVRD42KDoc again;
    ASSERT_EQ(Reload(c.damage, &failure, &again), 1) << failure;
    EXPECT_EQ(Sewing(again, 4)->startPoint, c.start);
    EXPECT_EQ(Sewing(again, 4)->endPoint, c.end);
    EXPECT_EQ(Sewing(again, 4)->minPoint, c.start);
    EXPECT_EQ(Sewing(again, 4)->maxPoint, c.end);
    EXPECT_EQ(Sewing(again, 5)->startPoint, c.satinStart);
    EXPECT_EQ(sq5::FirstImpossibleValue(again), "");
  }
  // The check names such an element.
  CVRD42KDoc doc;
  ASSERT_EQ(LoadBytes(doc, Fixture("golden_v6.sqd")), 1);
  EXPECT_EQ(sq5::FirstImpossibleValue(doc), "");
  Sewing(doc, 4)->steps[0] = IntPoint{100, -200};
  EXPECT_EQ(sq5::FirstImpossibleValue(doc),
            "sewing element 4's start point is (400, 0), its steps put it at (420, 0)");
}

// Display points that differ from their points by 2^32 (a step of -2^31
// between display values 2^31 apart) are not the points: the farthest
// point gives the zoom, and the others do not fit it.
TEST_F(StoredValuesTest, DisplayPointsEqualToPointsOnlyIn32BitsAreMadeAgain) {
  CSUBDoc doc;
  doc.OnNewDocument();
  CSewing* s = NewSewing();
  s->kind = kSewNormal;
  s->needleCount = 2;
  s->startPoint = {-(1 << 30), 0};
  s->steps = {{-(1 << 30), 0}, {INT32_MIN, 0}};
  s->pointCodes = {0, 0};
  s->displayPoints = {{-(1 << 30), 0}, {1 << 30, 0}};
  doc.sewingList.AddTail(s);
  sq5::RepairDerivedValues(doc);
  EXPECT_EQ(s->displayPoints[0], (IntPoint{-(1 << 30), 0}));
  EXPECT_EQ(s->displayPoints[1], (IntPoint{INT32_MIN, 0}));  // -3 * 2^30, as far as it goes
}

// The load counts the needle drops as it reads the sewing elements; the
// total is the sewing list's: an element read only as a shape's (not in the
// list) is kept, not counted.
TEST_F(StoredValuesTest, TheStitchCountIsTheSewingListsOnly) {
  for (const bool listed : {false, true}) {
    CSUBDoc doc;
    doc.OnNewDocument();
    CShape* shape = NewShape();
    shape->kind = kShapePolyline;
    doc.shapeList.AddTail(shape);
    for (int i = 0; i < 2; ++i) {
      CAtrNormal* attribute = NewAtrNormal();
      attribute->pitch = 2000;
      CSewing* s = doctest::MakeSewing(kSewNormal, attribute, {100, 100},
                                       std::vector<IntPoint>(size_t(2 + 3 * i), IntPoint{i == 0 ? 100 : 0, 0}));
      s->sourceShape = shape;
      shape->sewings.push_back(s);
      if (i == 0 || listed) doc.sewingList.AddTail(s);
    }
    shape->sewingCount = 2;
    const auto bytes = SaveBytes(doc);
    if (!listed) {  // the document owns only what its lists hold
      delete shape->sewings[1]->attribute;
      delete shape->sewings[1];
    }
    CVRD42KDoc again;
    ASSERT_EQ(Open(again, bytes), 1) << again.LastFailure();
    EXPECT_EQ(again.header.totalStitchCount, listed ? 7 : 2);
    EXPECT_EQ(again.unownedObjects.size(), listed ? 0u : 2u);  // the element and its attribute
    EXPECT_EQ(sq5::FirstImpossibleValue(again), "");
  }
}

// Long elements, whose display points are summed up several at a time: a
// display value 2 off its point, or beyond the view's range, is found
// wherever it lies (in any lane of the vector passes or in their tails) and
// the display points are made again; equal to their points, they are kept.
TEST_F(StoredValuesTest, EveryDisplayPointOfALongElementIsCompared) {
  constexpr int kPoints = 41;
  struct Change {
    const char* name;
    int32_t by;        // added to the display value
    bool beyondView;   // the display value set beyond the view's range instead
  };
  const Change changes[] = {{"unchanged", 0, false}, {"2 off", 2, false}, {"beyond the view", 0, true}};
  for (int kind = 0; kind < 3; ++kind) {  // shape, point shape, sewing element
    for (const Change& change : changes) {
      for (int at = 0; at < (change.by == 0 && !change.beyondView ? 1 : 2 * kPoints); ++at) {
        SCOPED_TRACE(std::string(change.name) + ", element kind " + std::to_string(kind) +
                     ", coordinate " + std::to_string(at));
        CSUBDoc doc;
        doc.OnNewDocument();
        std::vector<IntPoint> absolute;
        for (int i = 0; i < kPoints; ++i) absolute.push_back({1000 + 7 * i, 500 - 3 * i * (i % 3)});
        sq5::SmallVector<IntPoint, 2>* display = nullptr;
        if (kind == 0) {
          CShape* e = NewShape();
          e->kind = 1;
          e->pointCount = kPoints;
          for (int i = 0; i < kPoints; ++i)
            e->points.push_back(i == 0 ? absolute[0]
                                       : IntPoint{absolute[i].x - absolute[i - 1].x,
                                                  absolute[i].y - absolute[i - 1].y});
          e->displayPoints.assign(absolute.begin(), absolute.end());
          display = &e->displayPoints;
          doc.shapeList.AddTail(e);
        } else if (kind == 1) {
          CPntShape* e = NewPntShape();
          e->pointCount = kPoints;
          e->points.assign(absolute.begin(), absolute.end());
          e->displayPoints.assign(absolute.begin(), absolute.end());
          display = &e->displayPoints;
          doc.pointShapeList.AddTail(e);
        }
        CSewing* s = nullptr;
        if (kind == 2) {
          s = NewSewing();
          s->kind = kSewNormal;
          s->needleCount = kPoints;
          s->startPoint = absolute[0];
          for (int i = 0; i < kPoints; ++i) {
            s->steps.push_back(i == 0 ? absolute[0]  // from the origin
                                      : IntPoint{absolute[i].x - absolute[i - 1].x,
                                                 absolute[i].y - absolute[i - 1].y});
            s->pointCodes.push_back(0);
          }
          s->displayPoints.assign(absolute.begin(), absolute.end());
          doc.sewingList.AddTail(s);
        }
        const auto shown = [&]() -> IntPoint* {
          return display != nullptr ? display->data() : s->displayPoints.data();
        };
        int32_t* value = &shown()[at / 2].x + at % 2;
        if (change.beyondView) *value = int32_t(sq5::kLargestViewValue + 1);
        *value += change.by;
        sq5::RepairDerivedValues(doc);
        for (int i = 0; i < kPoints; ++i) EXPECT_EQ(shown()[i], absolute[i]) << i;
      }
    }
  }
}

// Documents of versions 1 and 2 hold lengths in 0.01 mm: a length is judged
// as it will be once upgraded, ten times what is stored.
// A sewing element's steps are summed up as the file is read; with its
// display points equal to the points walked from its start the reach is
// taken from the display points' pass instead of one over the steps, and
// must be the same: the smallest and largest running sums on each axis
// (from the first step on, the start included) and the end, for lengths
// around the pass's width and steps in every direction. Display points of
// another zoom, and steps of -2^31 (equal to the display difference only in
// 32 bits), are summed up from the steps.
TEST_F(StoredValuesTest, ASewingsReachTakenWithItsDisplayPointsIsItsStepsReach) {
  struct Case {
    int count;
    IntPoint first;  // the first step (from the element before)
    int zoom;        // display points the points times this
    bool wrapped;    // one step of -2^31 in x, the others none
  };
  const Case cases[] = {
      {4, {3, -2}, 1, false},       {8, {3, -2}, 1, false},        {9, {-50, 7}, 1, false},
      {12, {0, 0}, 1, false},       {13, {1000, -1000}, 1, false}, {40, {-1999000, 5}, 1, false},
      {41, {6, 1999000}, 1, false}, {1000, {-3, 0}, 1, false},     {41, {6, 9}, 2, false},
      {41, {-(1 << 30) - 20, 9}, 1, true},  // display x from -2^30 to 2^30
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("count " + std::to_string(c.count) + " zoom " + std::to_string(c.zoom) +
                 (c.wrapped ? " wrapped" : ""));
    CSewing* s = NewSewing();
    IntPoint at{c.first.x + 20, c.first.y - 30};  // the start: the first step from (20, -30)
    s->startPoint = at;
    uint32_t seed = uint32_t(c.count) * 2654435761u;
    for (int i = 0; i < c.count; ++i) {
      IntPoint step = c.first;
      if (i > 0) {
        seed = seed * 1664525u + 1013904223u;
        step = {int32_t(seed >> 20) % 401 - 200, int32_t(seed >> 8) % 301 - 150};
        if (c.wrapped) step.x = i == c.count / 2 ? INT32_MIN : 0;
        at = {int32_t(uint32_t(at.x) + uint32_t(step.x)), at.y + step.y};
      }
      s->steps.push_back(step);
      s->displayPoints.push_back({at.x * c.zoom, at.y * c.zoom});
    }
    s->needleCount = c.count;
    sq5::LoadedDisplaySummaries display;
    std::vector<sq5::LoadedSewingSummary> reaches;
    display.AddSewing(*s, reaches);
    const bool summed = s->steps.size() > decltype(s->steps)::kInline;
    ASSERT_EQ(reaches.size(), summed ? 1u : 0u);
    ASSERT_EQ(display.sewings.size(),
              summed || s->displayPoints.size() > decltype(s->displayPoints)::kInline ? 1u : 0u);
    if (summed) {
      const sq5::LoadedSewingSummary walked = sq5::SummarizeLoadedSewing(*s);
      const sq5::LoadedSewingSummary& r = reaches[0];
      EXPECT_EQ(r.sewing, s);
      EXPECT_EQ(std::vector<int32_t>({r.minX, r.maxX, r.minY, r.maxY, r.endX, r.endY}),
                std::vector<int32_t>({walked.minX, walked.maxX, walked.minY, walked.maxY, walked.endX,
                                      walked.endY}));
    }
    delete s;
  }
}

TEST_F(StoredValuesTest, OldVersionsAreJudgedInTheirUpgradedUnits) {
  auto bytes = Fixture("old_v2.sqd");
  // Version byte, names of 11 and 21 bytes, machine type, the resolution as
  // one byte, sewing area, canvas, scroll position, extents, origin and the
  // clamp-reverse byte: the largest sewing pitch follows the smallest.
  const size_t largestPitch = 1 + 11 + 21 + 4 + 1 + 8 + 8 + 8 + 16 + 8 + 1 + 4;
  ASSERT_EQ(doctest::IntAt(bytes, largestPitch), 12700);
  const auto withPitch = [&](int32_t v) {
    std::memcpy(&bytes[largestPitch], &v, 4);
    return bytes;
  };
  CVRD42KDoc doc;
  EXPECT_EQ(Open(doc, withPitch(kCoordLimit / 10)), 1) << doc.LastFailure();
  EXPECT_EQ(doc.header.maxSewPitch, kCoordLimit);
  EXPECT_EQ(sq5::FirstImpossibleValue(doc), "");
  EXPECT_EQ(LoadBytes(doc, withPitch(kCoordLimit / 10 + 1)), 0);
  EXPECT_NE(doc.LastFailure().find("largest sewing pitch is 2000010"), std::string::npos)
      << doc.LastFailure();
}

// Every fixture with 1 to 4 bytes changed, a few hundred times each: a
// document that is read holds only values the system writes (after the
// upgrade of an old version), and saved again it reads back the same.
TEST_F(StoredValuesTest, ChangedDocumentsAreRefusedOrHoldOnlyValuesTheSystemWrites) {
  std::mt19937 random(60117);
  int accepted = 0, refused = 0;
  for (const char* name : {"golden_v6.sqd", "old_v1.sqd", "old_v2.sqd", "old_v3.sqd", "old_v4.sqd",
                           "old_v5.sqd", "old_schema1.sqd", "old_schema2.sqd"}) {
    const auto original = Fixture(name);
    ASSERT_FALSE(original.empty()) << name;
    for (int n = 0; n < 200; ++n) {
      auto bytes = original;
      const std::string what = sq5_test::ChangeSomeBytes(bytes, random, name);
      CSUBDoc doc;
      if (Open(doc, bytes) == 0) {
        ++refused;
        continue;
      }
      ++accepted;
      EXPECT_EQ(sq5::FirstImpossibleValue(doc), "") << what;
      const auto saved = SaveBytes(doc);
      CSUBDoc again;
      ASSERT_EQ(Open(again, saved), 1) << what << ": " << again.LastFailure();
      EXPECT_EQ(sq5::FirstImpossibleValue(again), "") << what;
      EXPECT_EQ(SaveBytes(again), saved) << what;
    }
  }
  // Both outcomes occur: the property is not proven on nothing.
  EXPECT_GT(accepted, 150);
  EXPECT_GT(refused, 150);
}

}  // namespace
