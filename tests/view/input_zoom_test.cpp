// Clicks become snapped, range-checked model points for the current tool;
// the wheel zooms about the pointer; the zoom limits hold.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/settings.h"
#include "kernel/rounding.h"
#include "scripted_host.h"
#include "app/command_ids.h"
#include "view/command_router.h"
#include "view/input_dispatch.h"
#include "view/view_commands.h"
#include "view/marks_points.h"
#include "view/snap.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/tool_selector.h"
#include "view/tool_table.h"
#include "view/view_globals.h"
#include "view/zoom.h"
#include "tests/support/reset_all_state.h"
#include "tests/support/scripted_view_slots.h"

namespace {

// A tool whose events are test functions.
class ScriptedTool : public sq5::Tool {
 public:
  const char* Name() const override { return "scripted"; }
  void Click(const sq5::ToolEvent& e) override {
    if (click) click(e);
  }
  sq5::AfterButtonUp ButtonUp(const sq5::ToolEvent& e) override {
    if (up) up(e);
    return sq5::AfterButtonUp::kRefreshEditState;
  }
  sq5::AfterFinish Finish(const sq5::ToolEvent& e) override {
    if (finish) finish(e);
    return sq5::AfterFinish::kEndInput;
  }
  std::function<void(const sq5::ToolEvent&)> click, up, finish;
};

class InputZoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sq5_test::ResetAllState();
    g_Zoom = 1.0;
    sq5::ResetToolTable();
    sq5_test::ResetViewInputProviders();
    g_EditDoc = &doc;
    g_Resolution = 100;  // 0.1 mm per data unit
    g_EditArea[0] = -100000; g_EditArea[1] = 50000;
    g_EditArea[2] = 100000;  g_EditArea[3] = -50000;
    g_NewPattern = 1;
    g_DataFilePath[0] = '\0';
    UpdateDrawingExtents();
  }
  void TearDown() override {
    g_EditDoc = nullptr;
    sq5::ResetToolTable();
  }
  // Records the points the polyline input sees.
  void RecordShapeClicks() {
    tool.click = [this](const sq5::ToolEvent&) { clicks.push_back({g_InputPointX, g_InputPointY}); };
    sq5::RegisterTool(sq5::kStateShape, sq5::kSubPolyline, &tool);
  }
  sq5::test::ScriptedHost host;
  ScriptedTool tool;
  CVRD42KDoc doc;
  std::vector<IntPoint> clicks;
};

TEST_F(InputZoomTest, ExtentsFitTheEditAreaWithItsMargin) {
  EXPECT_EQ(g_ViewMaxX, 1020);
  EXPECT_EQ(g_ViewMinX, -1020);
  EXPECT_EQ(g_ViewMaxY, 520);
  EXPECT_EQ(g_ViewMinY, -520);
  EXPECT_EQ(g_CanvasWidth, 800);
  EXPECT_DOUBLE_EQ(g_Zoom, std::min(800.0 / 2040, 600.0 / 1040));
  EXPECT_EQ(host.scrollW, 800);
}

TEST_F(InputZoomTest, CentreOfTheWindowIsTheOriginOfTheExtents) {
  RecordShapeClicks();
  SelectTool(0, 1154);
  sq5::OnLButtonDown(nullptr, 400, 300);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].x, 0);
  EXPECT_EQ(clicks[0].y, 0);
  // y grows upwards: 100 pixels above the centre.
  sq5::OnLButtonDown(nullptr, 400, 200);
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[1].y, 255);  // 100 / zoom (0.392...) rounded
  EXPECT_EQ(clicks[1].x, 0);
}

TEST_F(InputZoomTest, GridAndSnapPointsReplaceTheClickedPoint) {
  RecordShapeClicks();
  SelectTool(0, 1154);
  g_GridSnap = 1;
  g_GridPitch = 1000;  // 1 mm = 10 data units
  sq5::DispatchLeftClick(nullptr, sq5::kSourceMouse, 123, 77);
  g_SnapKind = 1; g_SnapPointX = 5; g_SnapPointY = 6;
  sq5::DispatchLeftClick(nullptr, sq5::kSourceMouse, 123, 77);
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[0].x, 120);
  EXPECT_EQ(clicks[0].y, 80);
  EXPECT_EQ(clicks[1].x, 5);
  EXPECT_EQ(clicks[1].y, 6);
  EXPECT_EQ(g_InputPointZoomedX, 2);  // 5 * 0.392 rounded
}

TEST_F(InputZoomTest, GridSnapIsRelativeToTheEditedLayersOrigin) {
  g_GridPitch = 1000;  // 1 mm = 10 data units
  const struct { int x, y, sx, sy; } cases[] = {
      {14, 15, 10, 20}, {-14, -15, -10, -20}, {5, -5, 10, -10}, {0, 4, 0, 0}};
  for (const auto& c : cases) {
    int x = c.x, y = c.y;
    SnapToGrid(&x, &y);
    EXPECT_EQ(x, c.sx) << c.x;
    EXPECT_EQ(y, c.sy) << c.y;
  }
  g_ActiveLayer = 2;
  g_Layer2Offset = {3, -4};
  int x = 14, y = 15;
  SnapToGrid(&x, &y);
  EXPECT_EQ(x, 13);
  EXPECT_EQ(y, 16);
  g_ActiveLayer = 1;
  g_Layer2Offset = {0, 0};
}

TEST_F(InputZoomTest, PointsBeyondTheEditRangeAreRefusedWithABeep) {
  RecordShapeClicks();
  SelectTool(0, 1154);
  sq5::DispatchLeftClick(nullptr, sq5::kSourceMouse, 2000000, -2000000);
  EXPECT_EQ(g_ClickRefused, 0);
  sq5::DispatchLeftClick(nullptr, sq5::kSourceMouse, 2000001, 0);
  EXPECT_EQ(g_ClickRefused, 1);
  sq5::DispatchLeftClick(nullptr, sq5::kSourceMouse, 0, -2000001);
  EXPECT_EQ(host.beeps, 2);
  EXPECT_EQ(clicks.size(), 1u);
  // The idle state checks nothing.
  SelectTool(0, 1154);
  sq5::DispatchLeftClick(nullptr, sq5::kSourceMouse, 2000001, 0);
  EXPECT_EQ(g_ClickRefused, 0);
}

TEST_F(InputZoomTest, FinishRefusesTooFewFeedPoints) {
  // The feed input refuses a finish with fewer than two points.
  int finishes = 0;
  tool.finish = [&](const sq5::ToolEvent&) {
    if (g_InputPointCount < 2) {
      g_FinishRefused = 1;
      sq5::HostBeep();
    } else {
      ++finishes;
    }
  };
  sq5::RegisterTool(sq5::kStateSewing, sq5::kSubFeed, &tool);
  SelectTool(1, 1236);
  g_PointerActive = 1;
  g_InputPointCount = 1;
  sq5::OnKeyDown(nullptr, sq5::kVkReturn);
  EXPECT_EQ(g_ClickRefused, 1);
  EXPECT_EQ(host.beeps, 1);
  EXPECT_EQ(g_InputPointCount, 1);
  g_InputPointCount = 2;
  EXPECT_EQ(sq5::OnRButtonDown(nullptr), 0);
  EXPECT_EQ(finishes, 1);
  EXPECT_EQ(g_InputPointCount, 0);
  // Idle: the right button asks for the context menu.
  g_PointerActive = 0;
  EXPECT_EQ(sq5::OnRButtonDown(nullptr), 1);
}

TEST_F(InputZoomTest, ButtonUpHandsViewUnitsToTheTool) {
  std::vector<sq5::ToolEvent> ups;
  tool.up = [&](const sq5::ToolEvent& e) { ups.push_back(e); };
  sq5::RegisterTool(sq5::kStateSewing, sq5::kSubSatin, &tool);
  SelectTool(1, 1170);
  sq5_test::ScriptedInputServices input;
  input.documentHasData = [] { return 1; };  // the pattern is not empty
  sq5::OnLButtonUp(nullptr, 500, 300);
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(ups[0].x, 100);  // view units, not model units
  EXPECT_EQ(ups[0].y, 0);
}

TEST_F(InputZoomTest, WheelZoomKeepsThePointUnderThePointer) {
  const int px = 620, py = 130;
  int vx, vy, x0, y0;
  sq5::DeviceToView(px, py, &vx, &vy);
  sq5::ViewToModel(vx, vy, &x0, &y0);
  const double zoom0 = g_Zoom;
  sq5::g_PointMarkerSets[sq5::kMarkerSewing].before[0].point = {10, 20};
  for (int step = 0; step < 5; ++step) OnMouseWheel(120, px, py);
  EXPECT_GT(g_Zoom, zoom0 * 2.4);
  // Markers remembered at the old zoom are forgotten, not erased in place.
  EXPECT_TRUE(sq5::g_PointMarkerSets[sq5::kMarkerSewing].before[0].Empty());
  int x1, y1;
  sq5::DeviceToView(px, py, &vx, &vy);
  sq5::ViewToModel(vx, vy, &x1, &y1);
  EXPECT_NEAR(x1, x0, 2);
  EXPECT_NEAR(y1, y0, 2);
  // And back out.
  for (int step = 0; step < 3; ++step) OnMouseWheel(-120, px, py);
  sq5::DeviceToView(px, py, &vx, &vy);
  sq5::ViewToModel(vx, vy, &x1, &y1);
  EXPECT_NEAR(x1, x0, 3);
  EXPECT_NEAR(y1, y0, 3);
}

TEST_F(InputZoomTest, ForeignFilesKeepTheirExtentsAndPatternFilesInAnyCaseDoNot) {
  g_EditArea[2] = 200000;  // a wider edit area
  std::strcpy(g_DataFilePath, "/data/drawing.dxf");
  UpdateDrawingExtents();
  EXPECT_EQ(g_ViewMaxX, 1020);
  std::strcpy(g_DataFilePath, "/data/pattern.sqd");
  UpdateDrawingExtents();
  EXPECT_EQ(g_ViewMaxX, 2020);
  g_DataFilePath[0] = '\0';
}

TEST_F(InputZoomTest, ZoomingOutAtFitGrowsTheExtents) {
  const int width = g_ViewWidth;
  OnMouseWheel(-120, 400, 300);
  EXPECT_EQ(g_ViewMaxX, static_cast<int>(1020 / 0.9));
  EXPECT_GT(g_ViewWidth, width);
  EXPECT_EQ(g_BaseViewWidth, width);  // the base copies stay
}

TEST_F(InputZoomTest, ExtentsStopGrowingAtTheLimit) {
  g_ViewMaxX = 1048574; g_ViewMinX = -1048574;
  g_ViewMaxY = 1048574; g_ViewMinY = -1048574;
  ScrollPoint out;
  ZoomOutStep(&out, 0, 0, 1);
  EXPECT_EQ(g_ViewMaxX, 0xFFFFF + 20);
  EXPECT_EQ(g_ViewMinY, -(0xFFFFF + 20));
  const int before = g_ViewMaxX;
  ZoomOutStep(&out, 0, 0, 1);
  EXPECT_EQ(g_ViewMaxX, before);
}

TEST_F(InputZoomTest, CanvasNeverPassesItsLimitThroughZoomIn) {
  for (int step = 0; step < 80; ++step) OnMouseWheel(120, 400, 300);
  EXPECT_LE(g_CanvasWidth, kCanvasLimit);
  EXPECT_LE(g_CanvasHeight, kCanvasLimit);
}

TEST_F(InputZoomTest, ZoomToRectRefusesDegenerateAndLargeRectangles) {
  ScrollPoint out;
  EXPECT_EQ(ZoomToRect(10, 10, 10, 50, &out), 0);
  EXPECT_EQ(ZoomToRect(0, 0, 800, 100, &out), 0);
  EXPECT_EQ(ZoomToRect(100, 100, 300, 200, &out), 1);
  EXPECT_EQ(g_CanvasWidth, 3200);  // factor 4 = min(800/200, 600/100)
}

TEST_F(InputZoomTest, SewingDisplayPointsFollowTheZoom) {
  auto* sewing = new CSewing;
  sewing->steps = {{100, 0}, {100, 100}, {-50, 0}};
  sewing->needleCount = 3;
  doc.sewingList.AddTail(sewing);
  g_Zoom = 0;
  RescaleScreenPoints();
  ASSERT_EQ(sewing->displayPoints.size(), 3u);
  EXPECT_EQ(sewing->displayPoints[1].x, RoundHalfAway(200 * g_Zoom));
  EXPECT_EQ(sewing->displayPoints[2].y, RoundHalfAway(100 * g_Zoom));
}

TEST_F(InputZoomTest, ArrowKeysMoveThePointerWithoutASelection) {
  static std::vector<int> codes;
  codes.clear();
  sq5_test::ScriptedInputServices input;
  input.movePointer = [](int code) { codes.push_back(code); };
  sq5::OnKeyDown(nullptr, sq5::kVkUp);
  sq5::OnKeyDown(nullptr, sq5::kVkDown);
  sq5::OnKeyDown(nullptr, sq5::kVkLeft);
  sq5::OnKeyDown(nullptr, sq5::kVkRight);
  EXPECT_EQ(codes, (std::vector<int>{3, 1, 2, 0}));
  sq5::OnKeyDown(nullptr, sq5::kVkShift);
  EXPECT_EQ(g_ShiftLatch, 1);
  sq5::ResetKeyState();
  EXPECT_EQ(g_ShiftLatch, 0);
}

}  // namespace

namespace {

// A sewing area or edit area near the int limits (a damaged file) gives
// saturated extents instead of wrapping around (the sanitizer build traps
// any overflow).
TEST_F(InputZoomTest, HugeSewingAreaSaturatesTheExtents) {
  g_NewPattern = 0;
  for (int i = 0; i < 4; ++i) g_EditArea[i] = 0;
  g_SewingAreaX = 2000000000;
  g_SewingAreaY = 40404000;
  UpdateDrawingExtents();
  EXPECT_EQ(g_EditArea[2], 1000000000);
  EXPECT_EQ(g_EditArea[0], -1000000000);
  EXPECT_EQ(g_EditMarginMaxX, 1000002000);
  EXPECT_GT(g_ViewWidth, 0);
  EXPECT_GT(g_Zoom, 0.0);
  // The largest sewing area and an edit area at the limits.
  g_SewingAreaX = INT32_MAX;
  for (int i = 0; i < 4; ++i) g_EditArea[i] = 0;
  UpdateDrawingExtents();
  EXPECT_EQ(g_EditArea[2], INT32_MAX / 2);
  g_EditArea[0] = INT32_MIN;
  g_EditArea[2] = INT32_MAX;
  UpdateDrawingExtents();
  EXPECT_EQ(g_EditMarginMaxX, INT32_MAX);
  EXPECT_EQ(g_EditMarginMinX, INT32_MIN);
  EXPECT_GT(g_Zoom, 0.0);
}

// A pattern whose header has no edit area is shown in the sewing area of
// its model, centred on the origin (the two are in the same unit), so a
// pattern of 100 x 150 mm fills the view rather than a speck of it.
TEST_F(InputZoomTest, NoEditAreaTakesTheSewingAreaAsItStands) {
  g_NewPattern = 0;
  for (int i = 0; i < 4; ++i) g_EditArea[i] = 0;
  g_SewingAreaX = 250000;
  g_SewingAreaY = 160000;
  UpdateDrawingExtents();
  EXPECT_EQ(g_EditArea[0], -125000);
  EXPECT_EQ(g_EditArea[1], 80000);
  EXPECT_EQ(g_EditArea[2], 125000);
  EXPECT_EQ(g_EditArea[3], -80000);
}

}  // namespace

namespace {

// The model point under the client pixel (px, py).
IntPoint ModelAtPixel(int px, int py) {
  int vx = 0, vy = 0, x = 0, y = 0;
  sq5::DeviceToView(px, py, &vx, &vy);
  sq5::ViewToModel(vx, vy, &x, &y);
  return {x, y};
}


TEST_F(InputZoomTest, ZoomCommandsStepAboutTheWindowCentreAndTheInitialDisplayReturns) {
  sq5::RegisterViewCommandHandlers();
  const double fit = g_Zoom;
  const IntPoint centre = ModelAtPixel(400, 300);
  g_ToolState = 20;  // an area selection ends first
  const int redraws = host.redraws;
  ASSERT_TRUE(sq5::RouteViewCommand(sq5::cmd::kZoomIn));
  EXPECT_EQ(g_ToolState, 0);
  EXPECT_GT(host.redraws, redraws);
  EXPECT_EQ(g_CanvasWidth, 960);
  EXPECT_NEAR(g_Zoom, fit * 1.2, fit * 0.01);
  // The point in the middle of the window stays there (within a pixel).
  const IntPoint zoomedCentre = ModelAtPixel(400, 300);
  EXPECT_LE(std::abs(zoomedCentre.x - centre.x), 1.0 / g_Zoom + 1);
  EXPECT_LE(std::abs(zoomedCentre.y - centre.y), 1.0 / g_Zoom + 1);
  const double zoomedIn = g_Zoom;
  ASSERT_TRUE(sq5::RouteViewCommand(sq5::cmd::kZoomOut));
  EXPECT_LT(g_Zoom, zoomedIn);
  ASSERT_TRUE(sq5::RouteViewCommand(sq5::cmd::kZoomIn));
  ASSERT_TRUE(sq5::RouteViewCommand(sq5::cmd::kZoomInitial));
  EXPECT_EQ(g_ScrollPosX, 0);
  EXPECT_EQ(g_ScrollPosY, 0);
  EXPECT_LE(std::abs(g_Zoom - fit), fit * 0.05);
}

TEST_F(InputZoomTest, ZoomInWithARubberBandShowsTheBandInTheWindow) {
  sq5::RegisterViewCommandHandlers();
  // A band from model (100, 50) to (300, 150), kept in view units.
  g_ZoomRect[0] = RoundHalfAway(100 * g_Zoom);
  g_ZoomRect[1] = RoundHalfAway(50 * g_Zoom);
  g_ZoomRect[2] = RoundHalfAway(300 * g_Zoom);
  g_ZoomRect[3] = RoundHalfAway(150 * g_Zoom);
  g_ZoomRectShown = 1;
  ASSERT_TRUE(sq5::RouteViewCommand(sq5::cmd::kZoomIn));
  // The band's centre is now in the middle of the window and the band
  // fills the window's width.
  const IntPoint centre = ModelAtPixel(400, 300);
  EXPECT_NEAR(centre.x, 200, 3);
  EXPECT_NEAR(centre.y, 100, 3);
  EXPECT_NEAR(ModelAtPixel(0, 300).x, 100, 3);
  EXPECT_NEAR(ModelAtPixel(800, 300).x, 300, 3);
  EXPECT_EQ(g_ZoomRectShown, 0);  // the band is used up
}

}  // namespace
