// A change of resolution or model with the editor's own services: outline
// sewing on a shape is recomputed at the new resolution with the pitch the
// new model allows, its commands survive when the command backup is on,
// and a recomputation that cannot be done puts the pattern back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/document_dump.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "app/rescale.h"
#include "editing/editing_tools.h"
#include "editing/machine_commands.h"
#include "editing/sewing_creation.h"
#include "editing/shapes.h"
#include "editing/shape_input_tool.h"
#include "kernel/needle_drops.h"
#include "tests/editing/editing_fixture.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"

namespace {

using namespace sq5;

class RescaleSewingTest : public sq5_test::EditingFixture {
 protected:
  void SetUp() override {
    EditingFixture::SetUp();
    sq5::RegisterEditingTools();
    model.largestPitch = 12.7f;
    model.maxSewSpeed = 3000;
    model.editArea[0] = -1000000, model.editArea[1] = 1000000;
    model.editArea[2] = 1000000, model.editArea[3] = -1000000;
    models[0] = models[1] = model;
    g_ModelTable = models;
    g_ModelCount = 2;
    g_ModelIndex = 0;
    g_TargetModelIndex = 1;
    g_McnResetMode = 0;
  }
  void TearDown() override {
    sq5::ResetProvider<sq5::RescaleEditingProvider>();
    sq5::ResetProvider<sq5::RescaleViewProvider>();
    EditingFixture::TearDown();
  }
  // A polyline through the points with normal sewing at the 2 mm pitch.
  CSewing* NormalOnPolyline(const std::vector<IntPoint>& points) {
    g_ToolState = kStateShape;
    g_SubTool = kSubPolyline;
    g_SubTool2 = 23;
    for (const IntPoint& p : points) {
      g_InputPointX = g_InputPointZoomedX = p.x;
      g_InputPointY = g_InputPointZoomedY = p.y;
      sq5::ShapeInputClick();
    }
    EXPECT_EQ(sq5::FinishShapeInput(sq5::ShapeInputTool().Input()), 0);
    g_ToolState = kStateIdle;
    g_SubTool = g_SubTool2 = kNoSubTool;
    return doc.sewingList.IsEmpty() ? nullptr : doc.sewingList.GetTail();
  }
  void StopAt(CSewing* e, int needle) {
    g_SubTool = kSubStop;
    g_CommandInsertPosition = 1;
    g_CurElementKind = 2;
    g_CurSewingPos = doc.sewingList.Find(e);
    g_CurNeedleIndex = needle;
    ASSERT_NE(sq5::NewMachineCommand(e, nullptr, needle), nullptr);
    g_SubTool = kNoSubTool;
  }

  MachineModelRecord models[2]{};
};

// 0.1 mm to 0.2 mm on a model whose largest pitch (1.6 mm) is below the
// element's 2 mm: the element is made again on the converted shape, needle
// for needle as the kernel computes it there, with 1.6 mm stored; a stop
// command in the middle of the element is kept by the command backup.
TEST_F(RescaleSewingTest, OutlineSewingIsRecomputedOnTheConvertedShape) {
  CSewing* e = NormalOnPolyline({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
  ASSERT_NE(e, nullptr);
  ASSERT_GT(e->needleCount, 4);
  g_McnResetMode = 1;
  StopAt(e, 2);
  models[1].resolution = 0.2f;
  models[1].largestPitch = 1.6f;
  host.answers = {sq5::kIdYes};

  ASSERT_EQ(RescaleToResolution(200, 0), 0);
  EXPECT_EQ(host.confirmations, (std::vector<int>{kConfirmSewingDataChanges}));
  EXPECT_EQ(g_Resolution, 200);
  ASSERT_EQ(doc.shapeList.GetCount(), 1);
  ASSERT_EQ(doc.sewingList.GetCount(), 1);
  ASSERT_EQ(doc.sewingList.GetHead(), e);
  EXPECT_EQ(e->kind, kSewNormal);
  EXPECT_EQ(e->sourceShape, doc.shapeList.GetHead());
  EXPECT_EQ(e->AttributeAs<CAtrNormal>()->pitch, 1600);

  const IntPoint list[4] = {{0, 0}, {500, 0}, {0, 500}, {-500, 0}};
  const sq5_test::PolylineDrops drops = sq5_test::DropsAlong(list, 4, 1600.0 / 200);
  ASSERT_EQ(e->needleCount, static_cast<int>(drops.steps.size()) + 1);
  for (size_t i = 0; i < drops.steps.size(); ++i) {
    const IntPoint step = e->steps[i + 1];
    EXPECT_EQ(step, drops.steps[i]) << i;
    EXPECT_LE(std::abs(step.x) * 200, 1600) << i;
    EXPECT_LE(std::abs(step.y) * 200, 1600) << i;
  }
  EXPECT_EQ(e->endPoint, (IntPoint{0, 500}));
  EXPECT_EQ(g_TotalStitchCount, e->needleCount);
  ASSERT_EQ(doc.commandList.GetCount(), 1);
  const CMachine* stop = doc.commandList.GetHead();
  EXPECT_EQ(stop->kind, kCmdStop);
  EXPECT_EQ(stop->owner, e);
  EXPECT_EQ(stop->needleIndex, 2);
  EXPECT_TRUE(doc.backupCommandList.IsEmpty());
}

// A compound curve (a polyline part and an arc part): its converted copy
// keeps the parts, so the check accepts it, and the element is made again
// on the converted curve with the pitch the new model allows.
TEST_F(RescaleSewingTest, SewingOnACompoundCurveIsRecomputed) {
  const std::vector<IntPoint> list{{0, 0}, {500, 0}, {300, 300}, {300, -300}, {0, 0}};
  const std::vector<ShapeSegment> parts{{kSegmentPolyline, 2}, {kSegmentArc, 2}};
  CShape* shape = NewShapeFromPoints(kShapeOpenCompound, 4, list.data(), 2, parts.data());
  ASSERT_NE(shape, nullptr);
  doc.shapeList.AddTail(shape);
  CSewing* e = NewSewingAlongShape(*shape, kSewNormal, 0, 0, nullptr, nullptr);
  ASSERT_NE(e, nullptr);
  models[1].resolution = 0.2f;
  models[1].largestPitch = 1.6f;
  host.answers = {kIdYes};

  ASSERT_EQ(RescaleToResolution(200, 0), 0);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(host.confirmations, (std::vector<int>{kConfirmSewingDataChanges}));
  EXPECT_EQ(shape->kind, kShapeOpenCompound);
  ASSERT_NE(shape->segmentTable, nullptr);
  EXPECT_EQ(shape->segmentTable->segmentKinds.size(), 2u);
  EXPECT_EQ(e->sourceShape, shape);
  EXPECT_EQ(e->AttributeAs<CAtrNormal>()->pitch, 1600);
  IntPoint at = e->startPoint;
  for (size_t i = 1; i < e->steps.size(); ++i) {
    EXPECT_LE(std::abs(e->steps[i].x) * 200, 1600) << i;
    EXPECT_LE(std::abs(e->steps[i].y) * 200, 1600) << i;
    at = {at.x + e->steps[i].x, at.y + e->steps[i].y};
  }
  EXPECT_EQ(at, e->endPoint);
  EXPECT_EQ(e->endPoint, (IntPoint{550, 0}));
}

// Two outline elements with a feed between them, both recomputed: the
// needle path stays joined (each element starts where the one before it
// ends, the feed runs from the first element's end to the second's start).
TEST_F(RescaleSewingTest, TheNeedlePathStaysJoinedAroundRecomputedElements) {
  NormalOnPolyline({{0, 0}, {1000, 0}, {1000, 1000}});
  CSewing* feed = AppendSewing(doc, {{1000, 1000}, {1500, 1500}, {2000, 2000}}, kSewFeed);
  g_CurSewingPos = doc.sewingList.Find(feed);
  NormalOnPolyline({{2000, 2000}, {3000, 2000}});
  ASSERT_EQ(doc.sewingList.GetCount(), 3);
  models[1].resolution = 0.2f;
  models[1].largestPitch = 1.6f;
  host.answers = {kIdYes};

  ASSERT_EQ(RescaleToResolution(200, 0), 0);
  ASSERT_EQ(doc.sewingList.GetCount(), 3);
  const CSewing* previous = nullptr;
  for (const CSewing* e : doc.sewingList) {
    IntPoint at = e->startPoint;
    for (size_t i = 1; i < e->steps.size(); ++i) at = {at.x + e->steps[i].x, at.y + e->steps[i].y};
    EXPECT_EQ(at, e->endPoint) << int{e->kind};
    if (previous != nullptr) {
      EXPECT_EQ((IntPoint{e->startPoint.x - previous->endPoint.x,
                          e->startPoint.y - previous->endPoint.y}),
                e->steps[0]) << int{e->kind};
      if (previous->kind == kSewFeed || e->kind == kSewFeed) {
        EXPECT_EQ(e->startPoint, previous->endPoint) << int{e->kind};
      }
    }
    previous = e;
  }
  EXPECT_EQ(doc.sewingList.GetHead()->endPoint, (IntPoint{500, 500}));
  EXPECT_EQ(doc.sewingList.GetTail()->startPoint, (IntPoint{1000, 1000}));
  EXPECT_EQ(doc.sewingList.GetTail()->endPoint, (IntPoint{1500, 1000}));
}

// A normal element without a shape whose stitches collapse at the new
// resolution cannot be made again: the change fails after the shape's
// element was already converted, and the pattern is put back as it was.
TEST_F(RescaleSewingTest, ARecomputationThatCannotBeDoneRestoresThePattern) {
  NormalOnPolyline({{0, 0}, {1000, 0}});
  AppendSewing(doc, {{1000, 0}, {1001, 0}, {1002, 0}}, kSewNormal);
  g_TotalStitchCount = doc.sewingList.GetHead()->needleCount + 3;
  const int total = g_TotalStitchCount;
  models[1].resolution = 0.2f;
  const std::string before = sq5::DumpDocument(doc);

  EXPECT_EQ(RescaleToResolution(200, 0), 1);
  EXPECT_EQ(sq5::DumpDocument(doc), before);
  EXPECT_EQ(g_Resolution, 100);
  EXPECT_EQ(g_TotalStitchCount, total);
}

}  // namespace
