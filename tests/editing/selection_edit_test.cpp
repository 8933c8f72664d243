// Selection, deletion, paste and the transforms on the core, without a
// window: what each changes, and that a refused edit leaves the pattern as
// it was with no undo step.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/document_dump.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/undo.h"
#include "editing/area_selection.h"
#include "editing/edit_commands.h"
#include "editing/editing_state.h"
#include "editing/element_delete.h"
#include "editing/join_neighbours.h"
#include "editing/selection_edit.h"
#include "editing/shape_input_tool.h"
#include "editing/transforms.h"
#include "tests/platform/temp_dir.h"
#include "tests/support/reset_all_state.h"
#include "tests/support/scripted_providers.h"
#include "tests/view/scripted_host.h"
#include "view/click_selection.h"
#include "view/edit_rules.h"
#include "view/editing_services.h"
#include "view/paint_state.h"
#include "view/tool_table.h"
#include "view/view_globals.h"

namespace {

// The element lists of a dump (the header holds the editor's own counters).
std::string Elements(const CVRD42KDoc& doc) {
  const std::string dump = sq5::DumpDocument(doc);
  return dump.substr(dump.find("\nshapes "));
}

class SelectionEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sq5_test::ResetAllState();
    sq5_test::ResetProviders();
    sq5::ResetToolTable();
    sq5::InstallEditingServices();
    sq5::InstallEditCommands();
    std::snprintf(g_WorkFolder, sizeof g_WorkFolder, "%s", dir.path().c_str());
    g_InstanceNumber = 1;
    g_ActiveLayer = 1;
    g_Layer1Doc = g_EditDoc = &doc;
    model.pitchDivisionMode = 1;
    model.largestPitch = 12.7f;
    model.maxSewSpeed = 3000;
    g_ModelTable = &model;
    g_ModelCount = 1;
    g_ModelIndex = 0;
    g_Zoom = 1.0;
    g_Resolution = 100;
    g_PitchNormal = 2000;
    g_MinSewPitch = 100;
    g_MaxSewPitch = 12700;
    g_ShowConfirmWindow = 0;
  }
  void TearDown() override {
    sq5::UninstallEditCommands();
    sq5::ResetProvider<sq5::UndoEditorProvider>();
    sq5_test::ResetProviders();
    sq5_test::ResetAllState();
  }

  // A polyline through the points with normal sewing on it, made by the
  // shape input as the user makes it.
  CSewing* SewnPolyline(const std::vector<IntPoint>& points, int shapeTool = 1) {
    sq5::ResetEditingState();
    g_ToolState = 100;
    g_SubTool = shapeTool;
    g_SubTool2 = 23;
    g_InputPointCount = 0;
    for (const IntPoint& p : points) {
      g_InputPointX = g_InputPointZoomedX = p.x;
      g_InputPointY = g_InputPointZoomedY = p.y;
      sq5::ShapeInputClick();
    }
    // A circle ends with its third point; the other shapes with the finish.
    if (g_InputPointCount > 0) {
      EXPECT_EQ(sq5::FinishShapeInput(sq5::ShapeInputTool().Input()), 0);
    }
    g_InputPointCount = 0;
    g_ToolState = g_SubTool = g_SubTool2 = 0;
    return doc.sewingList.GetTail();
  }
  // Free point sewing of n needle points `step` apart along x from `start`.
  CSewing* PointSewing(int n, IntPoint start, int step) {
    CSewing* e = NewSewing();
    e->flag = 1;
    e->kind = kSewPoint;
    auto* a = NewAtrPntSew();
    a->speed = 1500;
    e->attribute = a;
    e->needleCount = n;
    e->steps.assign(static_cast<size_t>(n), IntPoint{step, 0});
    e->pointCodes.assign(static_cast<size_t>(n), 0);
    e->startPoint = start;
    sq5::RefreshSewingGeometry(*e);
    doc.sewingList.AddTail(e);
    sq5::RegluePosition(doc, e);
    return e;
  }
  // The whole pattern scaled evenly about (0, 0) in stitch-count mode.
  int ScaleAllAboutTheOrigin(double percent) {
    SelectAll();
    g_ScaleX = g_ScaleY = percent;
    g_ScaleMode = 0;
    sq5::g_AreaSelection.scaleRefPoint = {0, 0};
    return sq5::ScaleData();
  }
  CMachine* Command(CSewing* owner, int needle, uint8_t kind) {
    CMachine* c = NewMachine();
    c->flag = 1;
    c->kind = kind;
    c->owner = owner;
    c->needleIndex = needle;
    owner->chainHeads.push_back(c);
    owner->chainNeedleIndexes.push_back(needle);
    owner->commandPointCount = static_cast<uint8_t>(owner->chainHeads.size());
    doc.commandList.AddTail(c);
    return c;
  }
  // A main element with back-tacks on both ends (flags 3), linked as the
  // back-tack tool links them.
  CSewing* WithBackTacks(CSewing** start, CSewing** end) {
    *start = PointSewing(3, {0, 0}, 10);
    CSewing* main = PointSewing(5, {0, 0}, 10);
    *end = PointSewing(3, {40, 0}, -10);
    for (CSewing* b : {*start, *end}) {
      b->kind = kSewBackTack;
      b->baseElement = main;
      b->AttributeAs<CAtrPntSew>()->backTackCount = 2;
    }
    (*start)->backTackFlags = 1;
    (*end)->backTackFlags = 2;
    main->backTackFlags = 3;
    return main;
  }
  void SelectAll() {
    sq5::SelectWholePattern();
    sq5::ComputeSelectionCentre();
  }
  int UndoSteps() const { return g_UndoState[sq5::ActiveUndoLayer()][sq5::kUndoSteps]; }

  sq5test::TempDir dir;
  sq5::test::ScriptedHost host;
  MachineModelRecord model{};
  CVRD42KDoc doc;
};

// A rubber band around the pattern takes the shape with its sewing; the
// delete dialog's OK removes both in one undo step.
TEST_F(SelectionEditTest, RubberBandSelectThenDelete) {
  SewnPolyline({{0, 0}, {1000, 0}, {1000, 1000}});
  const int steps = UndoSteps();
  g_ZoomRect[0] = -100;
  g_ZoomRect[1] = -100;
  g_ZoomRect[2] = 1100;
  g_ZoomRect[3] = 1100;
  g_ZoomRectShown = 1;
  host.dialogResults = {1};
  g_DeleteRange = 0;
  g_DeleteKeepAbsolute = 1;
  sq5::DeleteElements();
  EXPECT_EQ(host.dialogs, std::vector<int>{101});
  EXPECT_TRUE(doc.shapeList.IsEmpty());
  EXPECT_TRUE(doc.sewingList.IsEmpty());
  EXPECT_EQ(g_ToolState, 0);
  EXPECT_EQ(g_CurElementKind, 0);
  EXPECT_EQ(UndoSteps(), steps + 1);
}

// A band that just misses the element's box by one unit takes nothing.
TEST_F(SelectionEditTest, BandOneUnitShortTakesNothing) {
  SewnPolyline({{0, 0}, {1000, 0}, {1000, 1000}});
  g_ZoomRect[0] = 1;
  g_ZoomRect[1] = -100;
  g_ZoomRect[2] = 1100;
  g_ZoomRect[3] = 1100;
  g_ZoomRectShown = 1;
  EXPECT_EQ(sq5::CollectElementsInArea(), sq5::kCollectEmptyBand);
}

// A selection made by clicks has no rubber band: the pattern-level command
// chain stays, whatever the layer origin.
TEST_F(SelectionEditTest, ClickSelectionDeleteKeepsThePatternLevelChain) {
  CSewing* a = PointSewing(3, {0, 0}, 10);
  PointSewing(3, {100, 0}, 10);
  CMachine* c = NewMachine();
  c->kind = kCmdStop;
  doc.commandList.AddTail(c);
  g_DocCommandHead = c;
  g_SelectedSewings.AddTail(a);
  host.dialogResults = {1};
  g_DeleteRange = 0;
  g_DeleteKeepAbsolute = 1;
  sq5::DeleteElements();
  EXPECT_EQ(doc.sewingList.GetCount(), 1);
  EXPECT_EQ(g_DocCommandHead, c);
  EXPECT_EQ(doc.commandList.GetCount(), 1);
  // The remaining element keeps its absolute position.
  EXPECT_EQ(doc.sewingList.GetHead()->startPoint, (IntPoint{100, 0}));
  EXPECT_EQ(doc.sewingList.GetHead()->steps[0], (IntPoint{100, 0}));
}

// Relative deletion closes the pattern up; absolute keeps the rest in place.
TEST_F(SelectionEditTest, RelativeDeleteShiftsTheFollowingElements) {
  CSewing* a = PointSewing(3, {0, 0}, 10);  // ends at (20, 0)
  PointSewing(2, {100, 0}, 10);
  g_SelectedSewings.AddTail(a);
  host.dialogResults = {1};
  g_DeleteRange = 1;
  g_DeleteKeepAbsolute = 0;
  sq5::DeleteElements();
  ASSERT_EQ(doc.sewingList.GetCount(), 1);
  EXPECT_EQ(doc.sewingList.GetHead()->startPoint, (IntPoint{80, 0}));
}

// Copies from a layer of another model: lengths in whole source steps at
// the current resolution, the model's maximum speed as 0.
TEST_F(SelectionEditTest, CrossLayerCopyConvertsLengthsAndSpeeds) {
  CSewing e;
  auto* normal = NewAtrNormal();
  normal->pitch = 2530;
  normal->speed = 3000;
  e.kind = kSewNormal;
  e.attribute = normal;
  sq5::CopyConversion c;
  c.on = true;
  c.sourceResolution = 50;
  c.resolution = 100;
  c.maxPitch = 12700;
  c.maxSpeed = 3000;
  CObject* copy = sq5::CopyAttribute(e, c);
  ASSERT_NE(copy, nullptr);
  auto* a = static_cast<CAtrNormal*>(copy);
  EXPECT_EQ(a->pitch, 5000);
  EXPECT_EQ(a->speed, 0);
  delete copy;
  delete e.attribute;
  e.attribute = nullptr;
}

// Scaling by 200 %: in stitch-count mode normal sewing keeps its pitch and
// gets more stitches; in stitch-length mode it keeps its stitches and its
// pitch doubles.
TEST_F(SelectionEditTest, ScaleTwoHundredPercentInCountAndLengthMode) {
  struct Case {
    int mode;
    bool moreStitches;
    int pitch;
  };
  for (const Case& c : {Case{0, true, 2000}, Case{1, false, 4000}}) {
    SCOPED_TRACE(c.mode);
    doc.DeleteContents();
    sq5::ClearCurrentElement();
    ResetUndoState();
    CSewing* e = SewnPolyline({{0, 0}, {1000, 0}, {1000, 1000}});
    const int before = e->needleCount;
    SelectAll();
    g_ScaleX = g_ScaleY = 200.0;
    g_ScaleMode = c.mode;
    sq5::g_AreaSelection.scaleRefPoint = {0, 0};
    ASSERT_EQ(sq5::ScaleData(), 0);
    EXPECT_EQ(e->endPoint, (IntPoint{2000, 2000}));
    EXPECT_EQ(doc.shapeList.GetHead()->maxPoint, (IntPoint{2000, 2000}));
    EXPECT_EQ(e->needleCount > before, c.moreStitches);
    EXPECT_EQ(e->AttributeAs<CAtrNormal>()->pitch, c.pitch);
    EXPECT_EQ(e->sourceShape, doc.shapeList.GetHead());
  }
}

// Uneven scaling of sewing on a circle in stitch-count mode: sewn again
// along the ellipse at its pitch, and point sewing off the shape.
TEST_F(SelectionEditTest, UnevenScalingOfSewingOnACircleLeavesPointSewing) {
  CSewing* e = SewnPolyline({{0, 0}, {500, 500}, {1000, 0}}, 2);
  ASSERT_NE(e, nullptr);
  CShape* circle = doc.shapeList.GetHead();
  ASSERT_EQ(circle->kind, kShapeCircle);
  const int width = e->maxPoint.x - e->minPoint.x;
  const int before = e->needleCount;
  SelectAll();
  g_ScaleX = 200.0;
  g_ScaleY = 100.0;
  g_ScaleMode = 0;
  sq5::g_AreaSelection.scaleRefPoint = {0, 0};
  ASSERT_EQ(sq5::ScaleData(), 0);
  EXPECT_EQ(e->kind, kSewPoint);
  EXPECT_EQ(e->sourceShape, nullptr);
  EXPECT_TRUE(circle->sewings.empty());
  EXPECT_NEAR(e->maxPoint.x - e->minPoint.x, 2 * width, 4);
  EXPECT_GT(e->needleCount, before);
}

// Normal sewing without a shape is scaled by its needle points in
// stitch-count mode too, and the commands of a regenerated element are kept
// when the sewing condition says so.
TEST_F(SelectionEditTest, ScaleMovesShapelessNormalSewingAndKeepsCommands) {
  CSewing* free = PointSewing(3, {0, 0}, 50);
  free->kind = kSewNormal;
  delete free->attribute;
  auto* a = NewAtrNormal();
  a->pitch = 1000;
  free->attribute = a;
  CSewing* sewn = SewnPolyline({{0, 500}, {1000, 500}});
  Command(sewn, 0, kCmdThreadTrim);
  g_McnResetMode = 1;
  ASSERT_EQ(ScaleAllAboutTheOrigin(200.0), 0);
  EXPECT_EQ(free->endPoint, (IntPoint{200, 0}));
  ASSERT_EQ(sewn->chainHeads.size(), 1u);
  EXPECT_EQ(sewn->chainNeedleIndexes[0], 0);
  EXPECT_EQ(doc.commandList.GetCount(), 1);
}

// Scaling in stitch-count mode sews an element again at its pitch; with
// MCNRESET on, its commands stay where they were on the seam: each chain is
// hung at the needle point of the same share of the element (a thread trim
// at needle 2 of 24 comes back at needle 4 of 47 after 200 %, where the
// scaled needle point 2 lies), not at its old needle index. The last
// point's chain stays at the last point.
TEST_F(SelectionEditTest, ScaledWithTheCommandsKeptTheyStayWhereTheyWereOnTheSeam) {
  CSewing* e = SewnPolyline({{0, 500}, {460, 500}});  // 23 stitches of 2 mm
  ASSERT_EQ(e->needleCount, 24);
  const std::vector<IntPoint> before = sq5::SewingAbsolutePoints(*e);
  Command(e, 2, kCmdThreadTrim);
  Command(e, 23, kCmdStop);
  g_McnResetMode = 1;
  ASSERT_EQ(ScaleAllAboutTheOrigin(200.0), 0);
  ASSERT_EQ(e->needleCount, 47);
  ASSERT_EQ(e->chainNeedleIndexes.size(), 2u);
  EXPECT_EQ(e->chainHeads[0]->kind, kCmdThreadTrim);
  EXPECT_EQ(e->chainNeedleIndexes[0], 4);
  EXPECT_EQ(e->chainHeads[1]->kind, kCmdStop);
  EXPECT_EQ(e->chainNeedleIndexes[1], 46);
  const std::vector<IntPoint> after = sq5::SewingAbsolutePoints(*e);
  EXPECT_EQ(after[4], (IntPoint{2 * before[2].x, 2 * before[2].y}));
  EXPECT_EQ(doc.commandList.GetCount(), 2);
}

// The element removals: a back-tack takes its side off its main element, a
// main element goes with its back-tacks, a deleted shape leaves its sewing
// as point sewing with the same speed and needle points.
TEST_F(SelectionEditTest, ElementRemovalsKeepLinksAndSpeeds) {
  CSewing* start = nullptr;
  CSewing* end = nullptr;
  CSewing* main = WithBackTacks(&start, &end);
  ASSERT_EQ(sq5::DeleteSewing(end), 1);
  EXPECT_EQ(main->backTackFlags, 1);
  EXPECT_EQ(sq5::DeleteSewing(end), 0);  // no longer listed: nothing
  ASSERT_EQ(sq5::DeleteSewing(main), 1);
  EXPECT_TRUE(doc.sewingList.IsEmpty());

  CSewing* e = SewnPolyline({{0, 0}, {1000, 0}});
  e->AttributeAs<CAtrNormal>()->speed = 1500;
  const std::vector<IntPoint> steps = e->steps;
  sq5::DeleteShape(doc.shapeList.GetHead());
  EXPECT_TRUE(doc.shapeList.IsEmpty());
  EXPECT_EQ(e->kind, kSewPoint);
  EXPECT_EQ(e->sourceShape, nullptr);
  EXPECT_EQ(e->AttributeAs<CAtrPntSew>()->speed, 1500);
  EXPECT_EQ(e->steps, steps);
}

// Mirrored copies of an element with back-tacks at both ends, reversed:
// back-tack, copy, back-tack, the back-tacks linked to the copy.
TEST_F(SelectionEditTest, MirroredCopyOfAnElementWithBackTacks) {
  CSewing* start = nullptr;
  CSewing* end = nullptr;
  CSewing* main = WithBackTacks(&start, &end);
  g_SelectedSewings.AddTail(start);
  g_SelectedSewings.AddTail(main);
  g_SelectedSewings.AddTail(end);
  sq5::UpdateSelectionBox();
  g_MirrorAxis = 10;
  g_MirrorKeepOrder = 0;
  sq5::g_AreaSelection.refPoint1 = sq5::g_AreaSelection.refPoint2 = {0, 100};
  ASSERT_EQ(sq5::MirrorData(), 0);
  ASSERT_EQ(doc.sewingList.GetCount(), 6);
  std::vector<CSewing*> all;
  for (CSewing* s : doc.sewingList) all.push_back(s);
  CSewing* copy = all[4];
  EXPECT_EQ(copy->backTackFlags, 3);
  EXPECT_EQ(all[3]->baseElement, copy);
  EXPECT_EQ(all[3]->backTackFlags, 1);
  EXPECT_EQ(all[5]->baseElement, copy);
  EXPECT_EQ(all[5]->backTackFlags, 2);
  EXPECT_EQ(copy->startPoint, (IntPoint{40, 200}));  // reversed, y -> 200 - y
  EXPECT_EQ(copy->endPoint, (IntPoint{0, 200}));
}

// Mirrored copies in reversed order: the command at needle i lands at
// n - 1 - i, a second origin is left out, x becomes 2 x0 - x.
TEST_F(SelectionEditTest, MirrorWithReversedOrderMovesCommandsToTheOtherEnd) {
  CSewing* e = PointSewing(10, {0, 0}, 10);
  Command(e, 0, kCmdThreadTrim);
  Command(e, 2, kCmdSecondOrigin);
  g_SelectedSewings.AddTail(e);
  sq5::UpdateSelectionBox();
  g_MirrorAxis = 20;
  g_MirrorKeepOrder = 0;
  sq5::g_AreaSelection.refPoint1 = sq5::g_AreaSelection.refPoint2 = {200, 0};
  ASSERT_EQ(sq5::MirrorData(), 0);
  ASSERT_EQ(doc.sewingList.GetCount(), 2);
  const CSewing* copy = doc.sewingList.GetTail();
  EXPECT_EQ(copy->startPoint, (IntPoint{310, 0}));  // reversed: 2*200 - 90
  EXPECT_EQ(copy->endPoint, (IntPoint{400, 0}));
  ASSERT_EQ(copy->chainHeads.size(), 1u);
  EXPECT_EQ(copy->chainNeedleIndexes[0], 9);
  EXPECT_EQ(copy->chainHeads[0]->kind, kCmdThreadTrim);
  EXPECT_EQ(doc.commandList.GetCount(), 3);
}

// A tentative rotation, the pattern put back from the dialog's snapshot,
// then the final rotation: the same pattern as one final rotation.
TEST_F(SelectionEditTest, TentativeThenFinalRotationEqualsOneFinalRotation) {
  const auto build = [this] {
    doc.DeleteContents();
    sq5::ClearCurrentElement();
    ResetUndoState();
    SewnPolyline({{0, 0}, {1000, 0}, {1000, 700}});
    PointSewing(4, {-300, 200}, 50);
  };
  g_TransformRange = 0;
  g_RotateReference = 1;
  build();
  g_RotateAngle = 30.0;
  sq5::RotateData(1);
  const std::string once = Elements(doc);

  build();
  SelectAll();
  sq5::CollectRotationSelection();
  SaveUndoSnapshot(10);
  g_RotateAngle = 75.0;
  ASSERT_EQ(sq5::RotateData(0), 0);
  EXPECT_NE(Elements(doc), once);
  SaveUndoSnapshot(11);
  g_RotateAngle = 30.0;
  ASSERT_EQ(sq5::RotateData(1), 0);
  EXPECT_EQ(Elements(doc), once);
}

// Cutting an element away from the feed before it: the paste moves it, the
// feed is stretched to its new start and its first step becomes (0, 0).
TEST_F(SelectionEditTest, CutAndPasteRelinksTheFeed) {
  PointSewing(3, {0, 0}, 10);               // ends at (20, 0)
  CSewing* feed = PointSewing(2, {20, 0}, 40);  // (20, 0) to (60, 0)
  feed->kind = kSewFeed;
  delete feed->attribute;
  feed->attribute = NewAtrGap();
  CSewing* moved = PointSewing(3, {60, 0}, 10);
  g_SelectedSewings.AddTail(moved);
  sq5::UpdateSelectionBox();
  sq5::ComputeSelectionCentre();
  g_ToolState = 20;
  g_AreaSelected = 1;
  sq5::g_AreaSelection.target = {sq5::g_AreaSelection.reference.x + 100, sq5::g_AreaSelection.reference.y + 300};
  const int steps = UndoSteps();
  sq5::PasteSelection(0);
  EXPECT_EQ(moved->startPoint, (IntPoint{160, 300}));
  EXPECT_EQ(moved->steps[0], (IntPoint{0, 0}));
  EXPECT_EQ(feed->startPoint, (IntPoint{20, 0}));
  EXPECT_EQ(feed->endPoint, (IntPoint{160, 300}));
  EXPECT_EQ(g_ToolState, 0);
  EXPECT_EQ(UndoSteps(), steps + 1);
}

// A copy from the other layer of another model: the shape and its normal
// sewing are appended with the pitch in the current resolution (2530 at 50
// becomes 5000 at 100); a second paste appends a second, independent copy.
TEST_F(SelectionEditTest, CrossLayerCopyPasteAppendsConvertedCopies) {
  CLAY2Doc other;
  g_Layer2Doc = &other;
  g_Layer2PatternSettings = g_PatternSettings;
  std::snprintf(g_Layer2PatternSettings.modelName, sizeof g_Layer2PatternSettings.modelName,
                "%s", "OTHER");
  g_Layer2PatternSettings.resolution = 50;
  CShape* shape = NewShape();
  shape->flag = 1;
  shape->kind = kShapePolyline;
  sq5::SetShapeAbsolutePoints(*shape, {{0, 0}, {100, 0}});
  other.shapeList.AddTail(shape);
  CSewing* e = NewSewing();
  e->flag = 1;
  e->kind = kSewNormal;
  auto* a = NewAtrNormal();
  a->pitch = 2530;
  e->attribute = a;
  sq5::SetSewingAbsolutePoints(*e, {{0, 0}, {50, 0}, {100, 0}});
  other.sewingList.AddTail(e);
  sq5::AttachToShape(e, shape);
  g_SelectedShapes.AddTail(shape);
  g_SelectedSewings.AddTail(e);
  sq5::UpdateSelectionBox();
  sq5::ComputeSelectionCentre();
  sq5::g_AreaSelection.sourceLayer = 2;
  g_ToolState = 21;
  EXPECT_EQ(sq5::CheckPasteFitsModel(), 1);
  for (int paste = 1; paste <= 2; ++paste) {
    g_AreaSelected = 1;
    sq5::g_AreaSelection.target = {sq5::g_AreaSelection.reference.x, sq5::g_AreaSelection.reference.y + 100 * paste};
    sq5::PasteSelection(0);
    EXPECT_EQ(g_ToolState, 21);
    ASSERT_EQ(doc.sewingList.GetCount(), paste);
  }
  const CSewing* copy = doc.sewingList.GetHead();
  EXPECT_EQ(copy->AttributeAs<CAtrNormal>()->pitch, 5000);
  EXPECT_EQ(copy->sourceShape, doc.shapeList.GetHead());
  EXPECT_EQ(copy->startPoint, (IntPoint{0, 100}));
  EXPECT_EQ(doc.sewingList.GetTail()->startPoint, (IntPoint{0, 200}));
  EXPECT_EQ(other.sewingList.GetCount(), 1);
  sq5::EmptySelectionLists();
  g_Layer2Doc = nullptr;
}

// An element linked to another without being its back-tack is pasted as a
// plain element: inserted with its commands, never half inserted.
TEST_F(SelectionEditTest, ALinkedElementIsPastedAsAPlainOne) {
  CSewing* base = PointSewing(3, {0, 0}, 10);
  CSewing* linked = PointSewing(3, {100, 0}, 10);
  linked->baseElement = base;
  Command(linked, 1, kCmdStop);
  ASSERT_EQ(sq5::SewingLinkClass(*linked), 3);
  g_SelectedSewings.AddTail(linked);
  sq5::UpdateSelectionBox();
  sq5::ComputeSelectionCentre();
  g_ToolState = 21;
  g_AreaSelected = 1;
  sq5::g_AreaSelection.target = {sq5::g_AreaSelection.reference.x, sq5::g_AreaSelection.reference.y + 50};
  sq5::PasteSelection(2);
  ASSERT_EQ(doc.sewingList.GetCount(), 3);
  const CSewing* copy = doc.sewingList.GetTail();
  EXPECT_EQ(copy->baseElement, nullptr);
  EXPECT_EQ(sq5::SewingLinkClass(*copy), 2);
  EXPECT_EQ(copy->startPoint, (IntPoint{100, 50}));
  ASSERT_EQ(copy->chainHeads.size(), 1u);
  EXPECT_EQ(copy->chainHeads[0]->owner, copy);
  EXPECT_EQ(doc.commandList.GetCount(), 2);
  EXPECT_EQ(g_ToolState, 0);  // Enter ends the copy
}

// Refusals with message 42 change nothing and write no undo step.
TEST_F(SelectionEditTest, RefusalsWithMessage42LeaveThePatternAndNoUndoStep) {
  SewnPolyline({{0, 0}, {1000, 0}, {1000, 1000}});
  const std::string before = sq5::DumpDocument(doc);
  const int steps = UndoSteps();
  struct Case {
    const char* what;
    std::function<int()> run;
  };
  const std::vector<Case> cases = {
      {"scale past the edit range",
       [] {
         g_ScaleX = g_ScaleY = 1000.0;
         g_ScaleMode = 0;
         sq5::g_AreaSelection.scaleRefPoint = {-1999000, -1999000};
         return sq5::ScaleData();
       }},
      {"rotate past the edit range",
       [] {
         g_RotateAngle = 180.0;
         sq5::g_AreaSelection.rotateRefPoint = {1999500, 0};
         return sq5::RotateElements(1);
       }},
      {"mirror past the edit range",
       [] {
         g_MirrorAxis = 20;
         g_MirrorKeepOrder = 1;
         sq5::g_AreaSelection.refPoint1 = sq5::g_AreaSelection.refPoint2 = {1999900, 0};
         return sq5::MirrorData();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.messages.clear();
    SelectAll();
    EXPECT_EQ(c.run(), 1);
    EXPECT_EQ(host.messages, std::vector<int>{sq5::kMsgSystemEditSizeExceeded});
    EXPECT_EQ(sq5::DumpDocument(doc), before);
    EXPECT_EQ(UndoSteps(), steps);
  }
  // The translation's refusal as well.
  host.messages.clear();
  g_MoveMode = 1;
  g_MoveOffsetX = 300000.0;
  g_MoveOffsetY = 0.0;
  host.dialogResults = {1};
  sq5::TranslateCommand();
  EXPECT_EQ(host.messages, std::vector<int>{sq5::kMsgSystemEditSizeExceeded});
  EXPECT_EQ(sq5::DumpDocument(doc), before);
  EXPECT_EQ(UndoSteps(), steps);
}

// Copies: a class-1 element whose back-tack was not held is copied without
// it; area-tatami references are shared in one document and not carried to
// the other layer's; point sewing made of a feed gets speed 0.
TEST_F(SelectionEditTest, CopiesNeverShareOrHalfInsert) {
  CSewing* main = PointSewing(5, {0, 0}, 10);
  CSewing* back = PointSewing(3, {40, 0}, -10);
  back->kind = kSewBackTack;
  back->baseElement = main;
  back->backTackFlags = 2;
  main->backTackFlags = 2;
  g_SelectedSewings.AddTail(main);
  sq5::UpdateSelectionBox();
  g_ToolState = 30;
  sq5::g_AreaSelection.reference = {0, 0};
  sq5::g_AreaSelection.target = {0, 500};
  sq5::CommitSelectionMove(0);
  ASSERT_EQ(doc.sewingList.GetCount(), 3);
  const CSewing* copy = doc.sewingList.GetHead();  // inserted at the head
  EXPECT_EQ(copy->startPoint, (IntPoint{0, 500}));
  EXPECT_EQ(copy->backTackFlags, 0);
  EXPECT_EQ(copy->baseElement, nullptr);

  CSewing tatami;
  tatami.kind = kSewAreaTatami;
  auto* t = NewAtrTatami();
  CObject* shared = NewShape();
  t->objects = {shared};
  tatami.attribute = t;
  sq5::CopyConversion same;
  CObject* inDoc = sq5::CopyAttribute(tatami, same);
  EXPECT_EQ(static_cast<CAtrTatami*>(inDoc)->objects, std::vector<CObject*>{shared});
  sq5::CopyConversion other;
  other.on = true;
  CObject* toOther = sq5::CopyAttribute(tatami, other);
  EXPECT_TRUE(static_cast<CAtrTatami*>(toOther)->objects.empty());
  delete inDoc;
  delete toOther;
  delete shared;
  delete t;

  CSewing* feed = PointSewing(2, {0, 0}, 10);
  feed->kind = kSewFeed;
  delete feed->attribute;
  auto* gap = NewAtrGap();
  gap->speed = 7;
  feed->attribute = gap;
  sq5::ConvertToPointSewing(feed);
  EXPECT_EQ(feed->kind, kSewPoint);
  EXPECT_EQ(feed->AttributeAs<CAtrPntSew>()->speed, 0);
}

}  // namespace
