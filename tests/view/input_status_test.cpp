// The input services every tool shares: the current-element values of the
// information window, the relative read-out of the point-move tools, and
// what cancelling the input in progress puts back.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/document.h"
#include "app/editor_globals.h"
#include "app/elements.h"
#include "app/pattern_header.h"
#include "scripted_host.h"
#include "tests/support/reset_all_state.h"
#include "tests/support/scripted_providers.h"
#include "view/command_router.h"
#include "view/identical_points.h"
#include "view/input_status.h"
#include "view/tool_table.h"
#include "view/paint_state.h"
#include "view/snap.h"
#include "view/view_globals.h"

namespace {

class InputStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sq5_test::ResetAllState();
    sq5_test::ResetProviders();
    sq5_test::Scripted().infoWindows().refreshElementInfo = [this] { ++infoRefreshes; };
    savedDoc = g_EditDoc;
    g_EditDoc = &doc;
  }
  void TearDown() override {
    g_EditDoc = savedDoc;
    sq5_test::ResetProviders();
    sq5_test::ResetAllState();
  }
  sq5::test::ScriptedHost host;
  CVRD42KDoc doc;
  CVRD42KDoc* savedDoc = nullptr;
  int infoRefreshes = 0;
};

// The two values the information window shows come from the attribute by
// the sewing kind; radial tatami and tack keep the values shown before.
TEST_F(InputStatusTest, CurrentSewingValuesByKind) {
  auto* normal = new CAtrNormal;
  normal->pitch = 30, normal->speed = 7;
  auto* zigzag = new CAtrJigzag;
  zigzag->normalPitch = 25, zigzag->zigzagPitch = 11, zigzag->width = 12, zigzag->speed = 6;
  auto* satin = new CAtrSaten;
  satin->normalPitch = 21, satin->satinPitch = 4, satin->speed = 5;
  auto* tatami = new CAtrTatami;
  tatami->normalPitch = 22, tatami->tatamiPitch = 3, tatami->speed = 8;
  auto* point = new CAtrPntSew;
  point->speed = 9;
  auto* gap = new CAtrGap;
  gap->pitch = 40, gap->speed = 2;
  const struct {
    uint8_t kind;
    CObject* attribute;
    int first, second;
  } cases[] = {
      {kSewFeed, gap, 0, 0},          {kSewPoint, point, 0, 9},
      {kSewBackTack, point, 0, 9},    {kSewNormal, normal, 30, 7},
      {kSewZigzag, zigzag, 25, 6},    {kSewStaggered, zigzag, 25, 6},
      {kSewSatin, satin, 21, 5},      {kSewHorizontalZigzag, satin, 21, 5},
      {kSewAreaTatami, tatami, 22, 8}, {kSewNone, nullptr, 0, 0},
  };
  for (const auto& c : cases) {
    g_CurSewingValue1 = g_CurSewingValue2 = -1;
    CSewing sewing;
    sewing.kind = c.kind;
    sewing.attribute = c.attribute;
    sewing.needleCount = 17;
    sq5::SetCurrentElementInfo(&sewing);
    sewing.attribute = nullptr;  // owned by the table
    EXPECT_EQ(g_CurElementAttr, c.kind) << int{c.kind};
    EXPECT_EQ(g_CurSewingNeedleCount, 17) << int{c.kind};
    EXPECT_EQ(g_CurSewingValue1, c.first) << int{c.kind};
    EXPECT_EQ(g_CurSewingValue2, c.second) << int{c.kind};
  }
  for (uint8_t kind : {kSewRadialTatami, kSewTack}) {
    g_CurSewingValue1 = 3, g_CurSewingValue2 = 4;
    CSewing sewing;
    sewing.kind = kind;
    sewing.needleCount = 5;
    sq5::SetCurrentElementInfo(&sewing);
    EXPECT_EQ(g_CurElementAttr, kind);
    EXPECT_EQ(g_CurSewingNeedleCount, 5);
    EXPECT_EQ(g_CurSewingValue1, 3);
    EXPECT_EQ(g_CurSewingValue2, 4);
  }
  sq5::SetCurrentElementInfo(nullptr);
  EXPECT_EQ(g_CurElementAttr, 0);
  EXPECT_EQ(g_CurSewingNeedleCount, 0);
  EXPECT_EQ(g_CurSewingValue1, 0);
  EXPECT_EQ(g_CurSewingValue2, 0);
  EXPECT_EQ(infoRefreshes, 13);
  for (auto* a : std::vector<CObject*>{normal, zigzag, satin, tatami, point, gap}) delete a;
}

// A shape gives its kind and point count, a point shape 9 and its count,
// neither 0 and 0; the sewing values are cleared in every case.
TEST_F(InputStatusTest, CurrentShapeKindAndPointCount) {
  CShape arc;
  arc.kind = 3;
  arc.pointCount = 5;
  CPntShape points;
  points.pointCount = 4;
  const struct {
    const CShape* shape;
    const CPntShape* pointShape;
    int type, count;
  } cases[] = {{&arc, &points, 3, 5}, {nullptr, &points, 9, 4}, {nullptr, nullptr, 0, 0}};
  for (const auto& c : cases) {
    g_CurElementAttr = g_CurSewingNeedleCount = g_CurSewingValue1 = g_CurSewingValue2 = 1;
    sq5::SetCurrentElementKind(c.shape, c.pointShape);
    EXPECT_EQ(g_CurElementType, c.type);
    EXPECT_EQ(g_CurElementPointCount, c.count);
    EXPECT_EQ(g_CurElementAttr + g_CurSewingNeedleCount + g_CurSewingValue1 + g_CurSewingValue2,
              0);
  }
  EXPECT_EQ(infoRefreshes, 3);
}

// Making an element current through the pointer fills the values from the
// element the positions name.
TEST_F(InputStatusTest, CurrentElementValuesFollowTheCurrentPositions) {
  auto* sewing = new CSewing;
  sewing->kind = kSewNormal;
  sewing->needleCount = 12;
  auto* attribute = new CAtrNormal;
  attribute->pitch = 30, attribute->speed = 4;
  sewing->attribute = attribute;
  g_CurSewingPos = doc.sewingList.AddTail(sewing);
  auto* shape = new CShape;
  shape->kind = 1;
  shape->pointCount = 6;
  g_CurShapePos = doc.shapeList.AddTail(shape);
  g_CurElementKind = 2;
  sq5::ShowCurrentElementInfo();
  EXPECT_EQ(g_CurSewingNeedleCount, 12);
  EXPECT_EQ(g_CurSewingValue1, 30);
  EXPECT_EQ(g_CurSewingValue2, 4);
  g_CurElementKind = 1;
  sq5::ShowCurrentElementInfo();
  EXPECT_EQ(g_CurElementType, 1);
  EXPECT_EQ(g_CurElementPointCount, 6);
  EXPECT_EQ(g_CurSewingNeedleCount, 0);
}

// A point tool as the editing tools answer: a list of input points, or one
// point at the point step.
class PointTool : public sq5::Tool {
 public:
  explicit PointTool(bool list) : list_(list) {}
  const char* Name() const override { return "point tool"; }
  bool TakesInputPoints(bool atPointStep) override {
    return list_ || (atPointStep && Input().step == 3);
  }

 private:
  bool list_;
};

// The relative read-out of the point-move tools adds the offset their
// points were dragged by; the other point tools show the plain offset.
TEST_F(InputStatusTest, RelativeReadOutAddsTheDragOffsetOfTheMoveTools) {
  static PointTool onePoint(false), pointList(true);
  g_Resolution = 100;
  g_LastClickX = 10;
  g_LastClickY = 20;
  g_DragOffset = {5, -3};
  const struct {
    int state, sub, step, inputs;
    const char *x, *y;
  } cases[] = {
      {120, 41, 3, 0, "0.700", "-0.100"}, {120, 46, 3, 0, "0.700", "-0.100"},
      {120, 47, 3, 0, "0.700", "-0.100"}, {100, 12, 3, 0, "0.700", "-0.100"},
      {120, 42, 3, 0, "0.200", "0.200"},  {100, 1, 2, 1, "0.200", "0.200"},
  };
  for (const auto& c : cases) {
    sq5::RegisterTool(c.state, c.sub, c.state == 100 && c.sub == 1 ? &pointList : &onePoint);
    g_ToolState = c.state;
    g_SubTool = c.sub;
    g_ToolStep = c.step;
    g_InputPointCount = c.inputs;
    host.fields.clear();
    sq5::ShowRelativeInputXY(12, 22);
    EXPECT_EQ(host.fields[sq5::kBarFieldRelativeX], c.x) << c.sub;
    EXPECT_EQ(host.fields[sq5::kBarFieldRelativeY], c.y) << c.sub;
  }
  sq5::ResetToolTable();
}

// Cancelling a needle-point tool with picks: the tool goes back to its
// first step, the picks and the point flags are gone, the bars show the
// pattern's stitch total and the current shape's point count.
TEST_F(InputStatusTest, CancelPutsTheToolBackToItsFirstStep) {
  auto* shape = new CShape;
  shape->kind = 1;
  shape->pointCount = 7;
  g_CurShapePos = doc.shapeList.AddTail(shape);
  g_TotalStitchCount = 123;
  for (int kind : {1, 2}) {
    g_CurElementKind = kind;
    g_ToolState = 120;
    g_SubTool = 40;
    g_ToolStepCopy = 2;
    g_ToolStep = 3;
    g_PointerActive = 1;
    g_ToolPickPending = 1;
    g_ToolPickCount = 2;
    g_ToolPickIndexes = {3, 4};
    g_ToolPickList = {nullptr, nullptr};
    g_PointerOnNeedle = 1;
    g_CommandInsertPosition = 3;
    g_NeedlePointSelection.assign(8192, 0);
    g_NeedlePointSelection[3] = g_NeedlePointSelection[4] = 1;
    host.fields.clear();
    CancelFunction(0);
    EXPECT_EQ(g_ToolStep, 2);
    EXPECT_EQ(g_PointerActive, 0);
    EXPECT_EQ(g_ToolPickPending, 0);
    EXPECT_EQ(g_ToolPickCount, 0);
    EXPECT_TRUE(g_ToolPickIndexes.empty());
    EXPECT_EQ(g_PointerOnNeedle, 0);
    EXPECT_EQ(g_CommandInsertPosition, 0);
    EXPECT_EQ(std::count(g_NeedlePointSelection.begin(), g_NeedlePointSelection.end(), 1), 0);
    EXPECT_EQ(host.fields[sq5::kBarFieldTotalNeedles], "    123");
    EXPECT_EQ(host.fields[sq5::kBarFieldShapePoints], kind == 1 ? "  7" : "") << kind;
  }
}

// The command-insertion tools keep their input on a cancel that restarts
// them; one that another operation takes over ends it. The correction-point
// mode keeps its insertion position, and Esc there without a pick marks the
// mode to be left.
TEST_F(InputStatusTest, CancelInACommandInsertionTool) {
  const struct {
    int full, correction, pickPending;
    int pointerAfter, positionAfter, exitAfter;
  } cases[] = {
      {0, 0, 1, 1, 0, 0}, {1, 0, 1, 0, 0, 0},
      {0, 1, 0, 1, 3, 1}, {0, 1, 1, 1, 3, 0},
  };
  for (const auto& c : cases) {
    g_ToolState = 140;
    g_SubTool = 103;
    g_ToolStep = 3;
    g_ToolStepCopy = 2;
    g_PointerActive = 1;
    g_ToolPickPending = c.pickPending;
    g_CorrectionPointMode = c.correction;
    g_CorrectionPointExit = 0;
    g_CommandInsertPosition = 3;
    CancelFunction(c.full);
    EXPECT_EQ(g_PointerActive, c.pointerAfter) << c.full << c.correction << c.pickPending;
    EXPECT_EQ(g_ToolPickPending, 0);
    EXPECT_EQ(g_CommandInsertPosition, c.positionAfter) << c.full << c.correction;
    EXPECT_EQ(g_CorrectionPointExit, c.exitAfter) << c.full << c.correction << c.pickPending;
  }
}

// With nothing in progress a cancel by another operation only ends the
// snapping and hides the needle points the tool showed; the tool step and
// the bars are left alone.
TEST_F(InputStatusTest, CancelWithNothingInProgress) {
  g_ToolState = 120;
  g_SubTool = 41;
  g_ToolStep = 3;
  g_ToolStepCopy = 2;
  g_SnapSewingPoints = 1;
  g_ShowNeedlePoints = 1;
  CancelFunction(1);
  EXPECT_EQ(g_ToolStep, 3);
  EXPECT_EQ(g_SnapSewingPoints, 0);
  EXPECT_EQ(g_ShowNeedlePoints, 0);
  EXPECT_TRUE(host.fields.empty());
  // The user's display switch keeps them shown.
  g_ShowNeedlePoints = g_NeedlePointDisplay = 1;
  CancelFunction(1);
  EXPECT_EQ(g_ShowNeedlePoints, 1);
}

}  // namespace

namespace {

// The needle total counts the needle drops of the sewing, not the two
// points of each feed between them (a pattern read shows the count its
// reader made; the total after an edit must be the same).
TEST_F(InputStatusTest, NeedleTotalLeavesTheFeedsOut) {
  const struct {
    uint8_t kind;
    int needles;
  } elements[] = {{kSewNormal, 3}, {kSewFeed, 2}, {kSewZigzag, 2}, {kSewFeed, 2}, {kSewPoint, 1}};
  for (const auto& e : elements) {
    auto* sewing = new CSewing;
    sewing->kind = e.kind;
    sewing->needleCount = e.needles;
    doc.sewingList.AddTail(sewing);
  }
  sq5::ShowNeedleTotal(doc);
  EXPECT_EQ(g_TotalStitchCount, 6);
  EXPECT_EQ(host.fields[sq5::kBarFieldTotalNeedles], "      6");
}

}  // namespace
