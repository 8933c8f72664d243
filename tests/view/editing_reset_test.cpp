// What the settings reset and the start-up step now get from the view: the
// editing state reset of ResetEditorGlobals, the layer-2 document of
// LoadMachineOutputSettings, and the scroll extents after a model change.
#include <gtest/gtest.h>

#include <cstring>

#include "scripted_host.h"
#include "app/editor_globals.h"
#include "app/document.h"
#include "app/document_globals.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/settings_hooks.h"
#include "view/click_selection.h"
#include "view/editing_services.h"
#include "view/marks_points.h"
#include "view/paint_state.h"
#include "view/scroll_extents.h"
#include "view/editor_context.h"
#include "view/view_globals.h"
#include "tests/support/scripted_providers.h"
#include "tests/support/reset_all_state.h"

namespace {

class EditingReset : public ::testing::Test {
 protected:
  // The services are installed after the providers are reset, so the view's editing state reset is
  // in place when ResetEditorGlobals runs.
  void SetUp() override {
    sq5_test::ResetAllState();
    sq5_test::ResetProviders();
    sq5::InstallEditingServices();
    g_EditDoc = &doc;
  }
  // The document pointer is cleared last, before the fixture destroys the document it points to.
  void TearDown() override {
    sq5::ResetProvider<sq5::EditingStateResetProvider>();
    sq5_test::ResetProviders();
    sq5_test::ResetAllState();
    sq5::EmptySelectionLists();
    g_EditDoc = nullptr;
  }
  sq5::test::ScriptedHost host;
  CVRD42KDoc doc;
};

// Every value is first set to something other than its reset state, so a field that the reset
// skips fails its check. The position, the picked element and the selection list all refer to an
// element of the document and must not survive the reset.
TEST_F(EditingReset, ResetEditorGlobalsLeavesNoToolStateExtentsOrMarkers) {
  doc.sewingList.AddTail(NewSewing());
  g_ToolState = 100;
  g_SubTool = 48;
  g_KeyShift = 1;
  g_ViewMaxX = 500;
  g_ViewCentreY = 7;
  g_ToolPickPending = 1;
  g_CurElementKind = 2;
  g_CurSewingPos = doc.sewingList.GetHeadPosition();
  g_PickedElement = doc.sewingList.GetHead();
  g_SelectedSewings.AddTail(doc.sewingList.GetHead());
  sq5::g_PointMarkerSets[0].before[0].point = {1, 1};
  std::strcpy(g_DataFilePath, "/data/x.sqd");
  ResetEditorGlobals(1);
  EXPECT_EQ(g_ToolState, 0);
  EXPECT_EQ(g_SubTool, 0);
  EXPECT_EQ(g_KeyShift, 0);
  EXPECT_EQ(g_ViewMaxX, 0);
  EXPECT_EQ(g_ViewCentreY, 0);
  EXPECT_EQ(g_ToolPickPending, 0);
  EXPECT_EQ(g_CurElementKind, 0);
  EXPECT_EQ(g_CurSewingPos, nullptr);
  EXPECT_EQ(g_PickedElement, nullptr);
  EXPECT_TRUE(g_SelectedSewings.IsEmpty());
  // A marker slot counts as unused through a special x value, not through zero, since (0, 0) is a
  // possible point.
  EXPECT_EQ(sq5::g_PointMarkerSets[0].before[0].point.x, sq5::kEmptyMarker);
  EXPECT_STREQ(g_DataFilePath, "");
}

TEST_F(EditingReset, StartUpGetsARealLayer2Document) {
  // Starting from null proves that the call itself supplies the document; the assertion then stops
  // the test before a null pointer is used.
  g_Layer2Doc = nullptr;
  LoadMachineOutputSettings(nullptr);
  ASSERT_NE(g_Layer2Doc, nullptr);
  EXPECT_TRUE(g_Layer2Doc->sewingList.IsEmpty());
}

TEST_F(EditingReset, ScrollExtentsFollowTheSewingAreaAndAreCapped) {
  host.clientWidth = 800;
  host.clientHeight = 500;
  g_CanvasWidth = g_CanvasHeight = 0;
  g_Zoom = 2.0;
  g_ViewWidth = 200000;  // 400000 view units
  g_ViewHeight = 100;    // smaller than the client
  g_ViewCentreX = 0;
  g_ViewCentreY = 0;
  g_ScrollCentreOffsetX = 10;
  g_ScrollCentreOffsetY = -20;
  UpdateScrollExtents(1, 0);
  // The width of 200000 * 2 = 400000 is cut to 300000. The height of 100 * 2 = 200 is raised to
  // the client's 500.
  EXPECT_EQ(g_CanvasWidth, 300000);
  EXPECT_EQ(g_CanvasHeight, 500);
  // Both view centres are 0, so scrolling starts at the middle of the canvas and only the offsets
  // move it. The x offset is added, 150000 + 10 = 150010, while the y offset is subtracted, 250 -
  // (-20) = 270.
  EXPECT_EQ(g_ScrollPosX, 150000 + 10);
  EXPECT_EQ(g_ScrollPosY, g_CanvasHeight / 2 + 20);
}

}  // namespace
