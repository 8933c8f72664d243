// What the application core asks of the modules above it, once the real
// main frame is made: the undo engine's, the layer engine's and the
// settings' providers are installed, and a layer switch carries the shares
// of the modules above the view (the keyboard coordinate mode of each
// layer).
#include <string>
#include <vector>

#include "app/layers.h"
#include "app/settings_hooks.h"
#include "app/undo.h"
#include "input/keyboard_input.h"
#include "platform/providers.h"
#include "tests/view_ui/frame_fixture.h"

namespace {

using sq5_test::FrameFixture;

class AppProviders : public FrameFixture {};

TEST_F(AppProviders, TheFrameInstallsEveryProviderOfTheCore) {
  MakeFrame();
  EXPECT_FALSE(sq5::HoldsPlaceholder<sq5::UndoEditorProvider>());
  EXPECT_FALSE(sq5::HoldsPlaceholder<sq5::LayerViewStateProvider>());
  EXPECT_FALSE(sq5::HoldsPlaceholder<sq5::LayerWindowProvider>());
  EXPECT_FALSE(sq5::HoldsPlaceholder<sq5::LayerSaveProvider>());
  EXPECT_FALSE(sq5::HoldsPlaceholder<sq5::EditingStateResetProvider>());
  EXPECT_FALSE(sq5::HoldsPlaceholder<sq5::TemplateStateProvider>());
}

TEST_F(AppProviders, EachLayerKeepsItsKeyboardCoordinateModeInTheFrame) {
  MakeFrame();
  g_Layer2Doc = sq5::CreateLayer2Document();
  sq5::g_KeyboardCoordMode = 1;
  ASSERT_EQ(ToggleActiveLayer(1), 0);  // layer 1 leaves in relative mode
  ASSERT_EQ(g_ActiveLayer, 2);
  sq5::g_KeyboardCoordMode = 0;
  ASSERT_EQ(ToggleActiveLayer(1), 0);
  EXPECT_EQ(sq5::g_KeyboardCoordMode, 1);
  ASSERT_EQ(ToggleActiveLayer(1), 0);
  EXPECT_EQ(sq5::g_KeyboardCoordMode, 0);
}

}  // namespace
