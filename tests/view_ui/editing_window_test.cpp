// The window side of undo and layers on the real main frame: the Undo and
// Redo commands follow the engine, the layer window switches the layer and
// shows it, and the frame title names the layer.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/editor_globals.h"
#include "app/layers.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/undo.h"
#include "exchange/dxf_image_layer.h"
#include "tests/view_ui/frame_fixture.h"
#include "view/bar_commands.h"
#include "view/command_router.h"
#include "view/editor_context.h"
#include "view/ui/layer_window.h"
#include "tests/support/scripted_providers.h"

namespace {

using sq5_test::FrameFixture;

class EditingWindowTest : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    std::snprintf(g_WorkFolder, sizeof g_WorkFolder, "%s", folder.string().c_str());
  }
  void TearDown() override {
    if (g_LayerWindow != nullptr) delete g_LayerWindow;
    FrameFixture::TearDown();
  }
  bool Enabled(int id) { return frame->action(id) != nullptr && frame->action(id)->isEnabled(); }
};

TEST_F(EditingWindowTest, UndoAndRedoCommandsFollowTheEngine) {
  MakeFrame();
  ASSERT_NE(GetEditDoc(), nullptr);
  EnableUndo(0);
  EnableRedo(0);
  EXPECT_FALSE(Enabled(57643));
  SaveUndoSnapshot(0);
  GetEditDoc()->sewingList.AddTail(NewSewing());
  EXPECT_TRUE(Enabled(57643));
  EXPECT_FALSE(Enabled(57644));
  frame->OnCommand(57643);
  EXPECT_TRUE(GetEditDoc()->sewingList.IsEmpty());
  EXPECT_FALSE(Enabled(57643));
  EXPECT_TRUE(Enabled(57644));
  frame->OnCommand(57644);
  EXPECT_EQ(GetEditDoc()->sewingList.GetCount(), 1);
  EXPECT_FALSE(Enabled(57644));
}

// The picture a DXF import put under the pattern: the view's extents hold
// it (alone while there is no data, with the data otherwise), and undo and
// redo leave it in place and in use.
TEST_F(EditingWindowTest, TheDxfPictureIsInTheExtentsAndOutlivesUndo) {
  MakeFrame();
  ASSERT_EQ(g_Resolution, 100);  // a margin of 20 units
  // 200 x 100 pixels at 0.1 pixel per unit, its corner at (-1000, -500).
  sq5::ImageLayerState picture;
  picture.inUse = true;
  picture.width = 200;
  picture.height = 100;
  picture.scale = 0.1;
  picture.origin = {-100, -50};
  picture.stride = 25;
  picture.bits.assign(2500, 0xFF);
  picture.serial = 7;
  sq5::g_ImageLayer = picture;

  UpdateViewExtents();
  EXPECT_EQ(g_DataMinPoint, (IntPoint{-1020, -520}));
  EXPECT_EQ(g_DataMaxPoint, (IntPoint{1000, 500}));

  // Data beyond the picture on the right widen the bounds there only.
  SaveUndoSnapshot(0);
  CSewing* sewing = NewSewing();
  sewing->minPoint = {0, 0};
  sewing->maxPoint = {3000, 100};
  sewing->startPoint = {0, 0};
  sewing->endPoint = {3000, 100};
  sewing->steps = {{0, 0}, {3000, 100}};
  sewing->needleCount = 2;
  GetEditDoc()->sewingList.AddTail(sewing);
  UpdateViewExtents();
  EXPECT_EQ(g_DataMinPoint, (IntPoint{-1020, -520}));
  EXPECT_EQ(g_DataMaxPoint.x, 3020);
  EXPECT_EQ(g_DataMaxPoint.y, 500);

  for (int command : {57643, 57644}) {
    SCOPED_TRACE(command);
    frame->OnCommand(command);
    EXPECT_TRUE(sq5::g_ImageLayer.inUse);
    EXPECT_EQ(sq5::g_ImageLayer.serial, 7);
    EXPECT_EQ(sq5::g_ImageLayer.bits, picture.bits);
  }
  EXPECT_EQ(GetEditDoc()->sewingList.GetCount(), 1);
  // A new pattern releases it; the extents are the edit area's again.
  GetEditDoc()->OnNewDocument();
  EXPECT_FALSE(sq5::g_ImageLayer.inUse);
  UpdateViewExtents();
  EXPECT_EQ(g_DataMaxPoint, (IntPoint{0, 0}));
}

TEST_F(EditingWindowTest, TheLayerWindowSwitchesAndShowsTheLayer) {
  MakeFrame();
  g_Layer2Doc = sq5::CreateLayer2Document();
  frame->OnCommand(1311);
  ASSERT_NE(g_LayerWindow, nullptr);
  auto* field = g_LayerWindow->findChild<QLineEdit*>(QStringLiteral("ctl1044"));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->text(), QStringLiteral("1"));
  frame->OnCommand(1311);  // one window at a time
  EXPECT_EQ(frame->findChildren<LAYER_DLG*>().size(), 1);
  // While the digitizer's port is open the layer stays: message 506.
  sq5_test::Scripted().inputAids().digitizerPortOpen = [] { return true; };
  g_LayerWindow->findChild<QPushButton*>(QStringLiteral("switchLayer"))->click();
  EXPECT_EQ(g_ActiveLayer, 1);
  ASSERT_FALSE(frame->shownMessages().empty());
  EXPECT_EQ(frame->shownMessages().back(), 506);
  sq5_test::Scripted().inputAids().digitizerPortOpen = nullptr;
  g_LayerWindow->findChild<QPushButton*>(QStringLiteral("switchLayer"))->click();
  EXPECT_EQ(g_ActiveLayer, 2);
  EXPECT_EQ(field->text(), QStringLiteral("2"));
  EXPECT_TRUE(frame->windowTitle().contains(QStringLiteral("[Layer 2]")))
      << frame->windowTitle().toStdString();
  EXPECT_EQ(GetEditDoc(), static_cast<CVRD42KDoc*>(g_Layer2Doc));
  g_LayerWindow->findChild<QPushButton*>(QStringLiteral("switchLayer"))->click();
  EXPECT_EQ(g_ActiveLayer, 1);
  // Layer 2 was only visited: it holds nothing, and the title names no
  // layer.
  EXPECT_FALSE(frame->windowTitle().contains(QStringLiteral("[Layer")))
      << frame->windowTitle().toStdString();
}

// The bars show the values of the layer entered: its grid pitch and its
// needle count, not those of the layer left.
TEST_F(EditingWindowTest, TheBarsShowTheLayerEntered) {
  MakeFrame();
  g_Layer2Doc = sq5::CreateLayer2Document();
  g_GridPitch = 5000;
  g_TotalStitchCount = 7;
  sq5::ShowDialogBarValues(0);
  const auto field = [this](int id) { return frame->barField(id)->text().trimmed(); };
  ASSERT_EQ(field(sq5::kBarFieldGridPitch), QStringLiteral("5.000"));
  frame->OnCommand(1311);
  ASSERT_NE(g_LayerWindow, nullptr);
  auto* change = g_LayerWindow->findChild<QPushButton*>(QStringLiteral("switchLayer"));
  change->click();
  ASSERT_EQ(g_ActiveLayer, 2);
  EXPECT_NE(g_GridPitch, 5000);
  EXPECT_EQ(field(sq5::kBarFieldGridPitch), QString::asprintf("%.3f", g_GridPitch / 1000.0));
  EXPECT_EQ(field(sq5::kBarFieldTotalNeedles), QStringLiteral("0"));
  change->click();
  ASSERT_EQ(g_ActiveLayer, 1);
  EXPECT_EQ(field(sq5::kBarFieldGridPitch), QStringLiteral("5.000"));
  EXPECT_EQ(field(sq5::kBarFieldTotalNeedles), QStringLiteral("7"));
}

// Both layers shown at different resolutions: message 524, once until the
// next reset.
TEST_F(EditingWindowTest, BothLayersAtDifferentResolutionsWarnOnce) {
  MakeFrame();
  g_Layer2Doc = sq5::CreateLayer2Document();
  const PatternSettings saved1 = g_Layer1PatternSettings, saved2 = g_Layer2PatternSettings;
  g_Layer1PatternSettings.resolution = 100;
  g_Layer2PatternSettings.resolution = 50;
  g_Layer2InUse = 1;
  g_LayerResolutionWarned = 0;
  g_ShowBothLayers = 0;
  frame->OnCommand(1311);
  ASSERT_NE(g_LayerWindow, nullptr);
  auto* both = g_LayerWindow->findChild<QCheckBox*>(QStringLiteral("ctl%1").arg(LAYER_DLG::kTextShowBoth));
  ASSERT_NE(both, nullptr);
  const size_t before = frame->shownMessages().size();
  both->click();  // on: warned
  EXPECT_EQ(g_ShowBothLayers, 1);
  both->click();  // off
  both->click();  // on again: not again
  std::vector<int> shown(frame->shownMessages().begin() + static_cast<ptrdiff_t>(before),
                         frame->shownMessages().end());
  EXPECT_EQ(shown, std::vector<int>{524});
  g_Layer1PatternSettings = saved1;
  g_Layer2PatternSettings = saved2;
  g_ShowBothLayers = 0;
  g_LayerResolutionWarned = 0;
}

}  // namespace
