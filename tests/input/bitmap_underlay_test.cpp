// Zoom and rotation of the picture, its place in the view, registration by
// clicks through the view's dispatcher, loading, saving and the companion
// file of a pattern.
#include <functional>

#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/notifications.h"
#include "app/pattern_header.h"
#include "app/rescale.h"
#include "input/bitmap_commands.h"
#include "input/bitmap_underlay.h"
#include "input/bmp_fixture.h"
#include "tests/support/recording_canvas.h"
#include "app/companion_files.h"
#include "view/input_dispatch.h"
#include "view/input_status.h"
#include "app/document_globals.h"
#include "input/bitmap_controller.h"
#include "view/tool_table.h"
#include "view/scripted_host.h"
#include "view/view_globals.h"

namespace {

using bmp_test::BitmapTest;
using bmp_test::BmpSpec;
using bmp_test::Rgb;
using bmp_test::SameRgb;

constexpr Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0}, kRed{255, 0, 0};


class UnderlayTest : public BitmapTest {
 protected:
  void SetUp() override {
    BitmapTest::SetUp();
    sq5::ResetToolTable();
    sq5::RegisterBitmapUnderlay();
    g_Zoom = 1.0;
    g_Resolution = 100;
  }
  void TearDown() override {
    sq5::ResetToolTable();
    sq5::UnregisterCompanionFile("bitmap");
    BitmapTest::TearDown();
  }
  // A w x h 8-bit picture, white with a black top-left and a red top-right
  // pixel, loaded at 1000 pixels per metre.
  void LoadPicture(int w, int h) {
    BmpSpec spec{.width = w, .height = h, .bits = 8, .palette = {kWhite, kBlack, kRed},
                 .ppmX = 1000, .ppmY = 1000};
    spec.rows.assign(h, std::vector<uint8_t>(w, 0));
    spec.rows[0][0] = 1;
    spec.rows[0][w - 1] = 2;
    ASSERT_EQ(sq5::LoadBackgroundBitmap(Write("pic.bmp", spec), 0, 0, 1), 0);
    ASSERT_EQ(state().loaded, 1);
  }
  void Click(int x, int y) { sq5::DispatchLeftClick(nullptr, 0, x, y); }
  void Finish() { sq5::CancelTool(nullptr, 0); }
  void StartRegistration(int kind) {
    g_ToolState = 40;
    state().registrationStep = 0;
    state().finishPending = 0;
    state().registrationKind = kind;
  }

  sq5::test::ScriptedHost host;
};

TEST_F(UnderlayTest, ZoomSamplesDownwardAndRefusesBelowOnePixel) {
  BmpSpec spec{.width = 100, .height = 50, .bits = 8};
  for (int i = 0; i < 256; ++i) spec.palette.push_back({static_cast<uint8_t>(i), 0, 0});
  spec.palette[255] = kWhite;
  for (int r = 0; r < 50; ++r) {
    spec.rows.emplace_back();
    for (int c = 0; c < 100; ++c) spec.rows.back().push_back(static_cast<uint8_t>((r * 7 + c) % 250));
  }
  state().pixelsPerMetreX = state().pixelsPerMetreY = 1000;
  ASSERT_EQ(bmp().ReadBmpFile(Write("z.bmp", spec)), 0);
  const uint8_t old = bmp().PixelAt(4, 20);
  state().zoomFactorX = 1.5;
  state().zoomFactorY = 0.5;
  ASSERT_EQ(bmp().CanZoomBitmap(), 1);
  ASSERT_EQ(bmp().ZoomBitmap(), 1);
  EXPECT_EQ(state().widthPx, 150);
  EXPECT_EQ(state().heightPx, 25);
  EXPECT_EQ(bmp().rowStride, 152);
  EXPECT_EQ(bmp().info.imageSize, 152u * 25);
  EXPECT_EQ(bmp().PixelAt(7, 10), old);
  EXPECT_DOUBLE_EQ(state().sizeMmX, 150.0);

  state().widthPx = 200;
  state().heightPx = 4;
  state().zoomFactorX = state().zoomFactorY = 0.1;
  EXPECT_EQ(bmp().CanZoomBitmap(), 0);
}

TEST_F(UnderlayTest, RotationTurnsCounterClockwiseAndFillsCornersWhite) {
  LoadPicture(8, 4);
  state().pixelViewSizeX = state().pixelViewSizeY = 1.0;
  state().rotationAngle = 90;
  ASSERT_EQ(bmp().RotateBitmap(), 1);
  // The old top-right pixel (red) is now top-left; the new picture is the
  // difference of the turned corners, 3 x 7.
  EXPECT_EQ(state().widthPx, 3);
  EXPECT_EQ(state().heightPx, 7);
  EXPECT_TRUE(SameRgb(bmp().ColourAt(0, 0), kRed));
  EXPECT_TRUE(SameRgb(bmp().ColourAt(2, 0), kWhite));

  LoadPicture(20, 20);
  state().pixelViewSizeX = state().pixelViewSizeY = 1.0;
  state().rotationAngle = 30;
  ASSERT_EQ(bmp().RotateBitmap(), 1);
  EXPECT_GT(state().widthPx, 20);
  EXPECT_TRUE(SameRgb(bmp().ColourAt(0, 0), kWhite));
  EXPECT_TRUE(SameRgb(bmp().ColourAt(state().widthPx - 1, state().heightPx - 1), kWhite));
  EXPECT_DOUBLE_EQ(state().sizeMmX, state().widthPx / 1000.0 * 1000);
}

TEST_F(UnderlayTest, PlaceAndClipInTheView) {
  // 800 pixels at zoom 0.5 and 100 micrometres per unit, 5000 pixels per
  // metre: 160 mm, 800 view units wide.
  LoadPicture(800, 400);
  state().pixelsPerMetreX = state().pixelsPerMetreY = 5000;
  g_Zoom = 0.5;
  state().centreX = 1000;
  state().centreY = 0;
  ASSERT_EQ(sq5::UpdateBitmapScale(), 1);
  EXPECT_DOUBLE_EQ(state().viewUnitsPerMetreX, 5000.0);
  EXPECT_DOUBLE_EQ(state().pixelViewSizeX, 1.0);
  ASSERT_EQ(sq5::ComputeBitmapScreenRect({-10000, 10000, 10000, -10000}), 1);
  EXPECT_EQ(state().destX, 500 - 400);
  EXPECT_EQ(state().destY, -200);
  EXPECT_EQ(state().destWidth, 800);
  EXPECT_EQ(state().srcWidth, 800);
  EXPECT_TRUE(sq5::BitmapDrawable());
  // Only x 0..300 and y -100..100 visible: the source follows the cut.
  state().centreX = 0;
  sq5::ComputeBitmapScreenRect({0, 300, 100, -100});
  EXPECT_EQ(state().destX, -1);
  EXPECT_EQ(state().srcX, 399);
  EXPECT_EQ(state().destWidth, 302);
  EXPECT_EQ(state().srcWidth, 302);
  EXPECT_EQ(state().srcY, 99);
  EXPECT_EQ(state().destY, -101);
  // Entirely left of the view: nothing is drawn.
  state().centreX = -5000;
  sq5::ComputeBitmapScreenRect({0, 300, 100, -100});
  EXPECT_FALSE(sq5::BitmapDrawable());
  // A 2-pixel-wide picture is never drawn.
  LoadPicture(2, 10);
  sq5::UpdateBitmapScale();
  sq5::ComputeBitmapScreenRect({-10000, 10000, 10000, -10000});
  EXPECT_FALSE(sq5::BitmapDrawable());
}

TEST_F(UnderlayTest, MoveRegistrationByClicksThroughTheView) {
  LoadPicture(10, 10);
  state().centreX = 100;
  state().centreY = 50;
  StartRegistration(1);
  Click(1, 1);
  Click(2, 2);
  Click(10, 20);  // corrections of step 1 keep the last point
  EXPECT_EQ(state().registrationStep, 1);
  Finish();
  Click(500, 500);
  EXPECT_EQ(state().registrationStep, 2);
  host.answers = {sq5::kIdNo, sq5::kIdYes};
  Finish();
  // No: back to step 1 with the finish pending, so the click sets pointB.
  EXPECT_EQ(state().registrationStep, 1);
  EXPECT_EQ(state().finishPending, 1);
  Click(110, 520);
  EXPECT_EQ(state().pointB.x, 110);
  EXPECT_EQ(state().pointA.x, 10);
  Finish();
  EXPECT_EQ(host.confirmations, (std::vector<int>{sq5::kConfirmBitmapMove, sq5::kConfirmBitmapMove}));
  EXPECT_EQ(g_ToolState, 0);
  EXPECT_EQ(state().centreX, 200);
  EXPECT_EQ(state().centreY, 550);
  EXPECT_EQ(state().modified, 1);
  EXPECT_EQ(g_BitmapEdited, 1);
  EXPECT_EQ(state().undoAvailable, 1);
  EXPECT_TRUE(std::filesystem::exists(sq5::BitmapUndoPath()));
  // Cancel leaves the picture where it is.
  StartRegistration(1);
  Click(0, 0);
  Finish();
  Click(5, 5);
  host.answers = {sq5::kIdCancel};
  Finish();
  EXPECT_EQ(g_ToolState, 0);
  EXPECT_EQ(state().centreX, 200);
  // The frame's end of input leaves registration without moving.
  StartRegistration(1);
  host.menusLocked = 1;
  Click(3, 3);
  sq5::FinishCurrentInput(0);
  EXPECT_EQ(g_ToolState, 0);
  EXPECT_EQ(state().registrationStep, 0);
  EXPECT_EQ(host.menusLocked, 0);
  EXPECT_EQ(state().centreX, 200);
  // An undo copy that cannot be written is reported; the move still runs
  // but undo is not offered.
  std::snprintf(g_WorkFolder, sizeof g_WorkFolder, "%s", Path("missing/folder").c_str());
  state().undoAvailable = 0;
  host.messages.clear();
  StartRegistration(1);
  Click(0, 0);
  Finish();
  Click(1, 1);
  host.answers = {sq5::kIdYes};
  Finish();
  EXPECT_EQ(host.messages, (std::vector<int>{sq5::kMsgOpenError}));
  EXPECT_EQ(state().centreX, 201);
  EXPECT_EQ(state().undoAvailable, 0);
}

// The registration tool's overlay: the crosses of a move, the circles and
// lines of a rotation, at the points set so far, in view units.
TEST_F(UnderlayTest, RegistrationMarksFollowTheKindAndStep) {
  using Marks = std::vector<std::string>;
  g_Zoom = 1.5;
  state().pointA = {10, 20};
  state().pointB = {30, 40};
  state().pointC = {-5, 7};  // -7.5 rounds away from zero
  const Marks rotation2 = {"circle 15,30", "circle -8,11", "line 15,30 -8,11"};
  Marks rotation3 = rotation2;
  rotation3.insert(rotation3.end(), {"circle 45,60", "line -8,11 45,60"});
  const struct {
    int kind, step;
    Marks marks;
  } cases[] = {
      {1, 0, {}},
      {1, 1, {"cross 15,30"}},
      {1, 2, {"cross 15,30", "cross 45,60"}},
      {2, 0, {}},
      {2, 1, {"circle 15,30"}},
      {2, 2, rotation2},
      {2, 3, rotation3},
      {0, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " step " + std::to_string(c.step));
    g_ToolState = 40;
    state().registrationKind = c.kind;
    state().registrationStep = c.step;
    sq5_test::RecordingCanvas canvas;
    sq5::CurrentTool().Overlay(canvas);
    EXPECT_EQ(canvas.marks, c.marks);
  }
  state().registrationStep = 0;
}

TEST_F(UnderlayTest, RotateRegistrationTurnsAboutTheCentrePoint) {
  LoadPicture(8, 4);
  state().centreX = 100;
  state().centreY = 0;
  StartRegistration(2);
  Click(10, 0);  // pointA
  Finish();
  Click(0, 0);  // pointC, the centre of the turn
  Finish();
  Click(0, 10);  // pointB: a quarter turn counter-clockwise
  host.answers = {sq5::kIdYes};
  Finish();
  EXPECT_EQ(host.confirmations, (std::vector<int>{sq5::kConfirmBitmapRotate}));
  EXPECT_NEAR(state().rotationAngle, 90.0, 1e-9);
  EXPECT_EQ(state().centreX, 0);
  EXPECT_EQ(state().centreY, 100);
  EXPECT_EQ(state().widthPx, 3);  // 8 x 4 turned: the corners' differences
  EXPECT_EQ(state().heightPx, 7);

  // pointB in the direction of pointA: angle 0, the picture stays.
  StartRegistration(2);
  Click(10, 0);
  Finish();
  Click(0, 0);
  Finish();
  Click(30, 0);
  host.answers = {sq5::kIdYes};
  Finish();
  EXPECT_EQ(state().rotationAngle, 0.0);
  EXPECT_EQ(state().widthPx, 3);
  EXPECT_EQ(state().modified, 1);
}

TEST_F(UnderlayTest, LoadSaveDiscardAndCompanionFile) {
  // A file without resolution, answered No: the screen's resolution.
  BmpSpec spec{.width = 800, .height = 2, .bits = 8, .palette = {kWhite, kBlack}, .ppmX = 0,
               .ppmY = 0};
  spec.rows = {std::vector<uint8_t>(800, 1)};
  g_Zoom = 0.5;
  host.answers = {sq5::kIdNo};
  ASSERT_EQ(sq5::LoadBackgroundBitmap(Write("nores.bmp", spec), 7, 8, 1), 0);
  EXPECT_EQ(host.confirmations, (std::vector<int>{sq5::kConfirmSetBitmapSize}));
  EXPECT_EQ(state().pixelsPerMetreX, 5000);
  EXPECT_DOUBLE_EQ(state().sizeMmX, 160.0);
  EXPECT_EQ(state().centreX, 7);
  // Cancel reads nothing and reports nothing.
  sq5::ResetBitmapModule();
  host.answers = {sq5::kIdCancel};
  EXPECT_EQ(sq5::LoadBackgroundBitmap(Path("nores.bmp"), 0, 0, 1), 0);
  EXPECT_EQ(state().loaded, 0);
  EXPECT_TRUE(host.messages.empty());
  // A damaged file: message 292 with the name, the picture dropped.
  bmp_test::WriteFile(Path("bad.bmp"), {'B', 'M', 0, 0});
  EXPECT_EQ(sq5::LoadBackgroundBitmap(Path("bad.bmp"), 0, 0, 1), 1);
  ASSERT_EQ(host.messages, (std::vector<int>{sq5::kMsgFileFaulty}));
  EXPECT_NE(host.messageTexts[0].find("bad.bmp"), std::string::npos);
  host.messages.clear();

  // Save: a companion save of no picture is quiet, a plain one says 411.
  int x = -1, y = -1;
  EXPECT_EQ(sq5::SaveBackgroundBitmap(Path("c.bmp"), &x, &y, 1), 0);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(sq5::SaveBackgroundBitmap(Path("c.bmp"), &x, &y, 0), 1);
  EXPECT_EQ(host.messages, (std::vector<int>{sq5::kMsgBmpNotLoaded}));

  // A failed save keeps the edited flag (the close then asks again).
  LoadPicture(6, 3);
  sq5::SetBitmapModified(1);
  state().centreX = 40;
  EXPECT_EQ(sq5::SaveBackgroundBitmap(Path("no/folder/c.bmp"), &x, &y, 0), 1);
  EXPECT_EQ(state().modified, 1);
  EXPECT_EQ(x, 0);

  // The companion of a pattern: A.SQD -> A.BMP with its centre, read back.
  g_FileFormat = 1;
  g_ActiveLayer = 1;
  const std::string pattern = Path("A.SQD");
  sq5::SaveLoadCompanionFiles(pattern, 1, 0);
  EXPECT_STREQ(g_PatternSettings.bitmapFile, Path("A.BMP").c_str());
  EXPECT_EQ(g_PatternSettings.bitmapPosition.x, 40);
  EXPECT_TRUE(std::filesystem::exists(Path("A.BMP")));
  EXPECT_EQ(state().modified, 0);
  EXPECT_EQ(g_BitmapEdited, 0);
  // Layer 2 keeps the picture; layer 1 drops it.
  g_ActiveLayer = 2;
  sq5::DiscardBackgroundBitmap();
  EXPECT_EQ(state().loaded, 1);
  g_ActiveLayer = 1;
  sq5::DiscardBackgroundBitmap();
  EXPECT_EQ(state().loaded, 0);
  sq5::SaveLoadCompanionFiles(pattern, 0, 0);
  EXPECT_EQ(state().loaded, 1);
  EXPECT_EQ(state().widthPx, 6);
  EXPECT_EQ(state().centreX, 40);
  EXPECT_TRUE(SameRgb(bmp().ColourAt(5, 0), kRed));
  // A change of resolution from 100 to 50 micrometres keeps the place:
  // the centre doubles in the finer units.
  sq5::Publish(sq5::Notice::ModelChanged, sq5::kResolutionChanging, 50);
  EXPECT_EQ(state().centreX, 80);
}

TEST_F(UnderlayTest, WindowButtonsCheckFirstAndEditWithOneUndoStep) {
  // Checks in order: pointer, busy states, layer 2, no picture, hidden.
  const struct {
    const char* name;
    std::function<void()> setUp;
    int operation;
    int message;
  } checks[] = {
      {"no picture", [] {}, sq5::kBmpOpZoom, 411},
      {"read needs no picture", [] {}, sq5::kBmpOpRead, 0},
      {"pointer active", [] { g_PointerActive = 1; }, sq5::kBmpOpRead, 531},
      {"needle-point trace", [] { g_ToolState = 50; }, sq5::kBmpOpShow, 531},
      {"layer 2", [] { g_ActiveLayer = 2; }, sq5::kBmpOpSave, 516},
      {"layer 2 may show", [] { g_ActiveLayer = 2; }, sq5::kBmpOpShow, 0},
      {"hidden", [this] { LoadPicture(4, 4); state().hidden = 1; }, sq5::kBmpOpZoom, 417},
      {"hidden may close", [this] { LoadPicture(4, 4); state().hidden = 1; }, sq5::kBmpOpClose, 0},
  };
  for (const auto& c : checks) {
    SCOPED_TRACE(c.name);
    sq5::ResetBitmapModule();
    g_PointerActive = 0;
    g_ToolState = 0;
    g_ActiveLayer = 1;
    c.setUp();
    EXPECT_EQ(sq5::BitmapButtonChecks(c.operation), c.message);
  }
  g_ToolState = 0;
  g_ActiveLayer = 1;

  LoadPicture(10, 4);
  state().centreX = 0;
  // 100 % both ways: the undo copy and the edited flag, nothing else.
  sq5::ApplyZoomDialog(100, 100, 1);
  sq5::RunBitmapZoom();
  EXPECT_EQ(state().modified, 1);
  EXPECT_EQ(state().undoAvailable, 1);
  EXPECT_EQ(state().widthPx, 10);
  sq5::ApplyZoomDialog(200, 50, 0);
  sq5::RunBitmapZoom();
  EXPECT_EQ(state().widthPx, 20);
  EXPECT_EQ(state().heightPx, 2);
  sq5::RunBitmapUndo();
  EXPECT_EQ(state().widthPx, 10);
  EXPECT_EQ(state().heightPx, 4);
  EXPECT_EQ(state().undoAvailable, 0);
  sq5::RunBitmapUndo();
  EXPECT_EQ(host.messages, (std::vector<int>{sq5::kMsgBmpCannotUndo}));
  // 10 % of 4 rows is below one pixel: refused, and no undo is offered.
  sq5::ApplyZoomDialog(10, 10, 1);
  sq5::RunBitmapZoom();
  EXPECT_EQ(host.messages, (std::vector<int>{sq5::kMsgBmpCannotUndo, sq5::kMsgBmpReductionLimit}));
  EXPECT_EQ(state().undoAvailable, 0);
  EXPECT_EQ(state().widthPx, 10);
  // A typed move of 1 mm is 10 units at 100 micrometres per unit.
  sq5::ApplyMoveDialogDirect(1.0, -2.5);
  sq5::RunBitmapMoveDirect();
  EXPECT_EQ(state().centreX, 10);
  EXPECT_EQ(state().centreY, -25);
  // A typed rotation turns the picture about its own centre.
  sq5::ApplySpinDialogDirect(90);
  sq5::RunBitmapRotateDirect();
  EXPECT_EQ(state().centreX, 10);
  EXPECT_EQ(state().widthPx, 3);
  sq5::RunBitmapUndo();
  EXPECT_EQ(state().widthPx, 10);
}

}  // namespace
