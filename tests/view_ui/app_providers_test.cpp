// A layer switch in the real main frame carries the shares of the modules
// above the view (the keyboard coordinate mode of each layer). That the
// frame installs every provider is checked in placeholder_providers_test.
#include <string>
#include <vector>

#include "app/layers.h"
#include "input/keyboard_input.h"
#include "tests/view_ui/frame_fixture.h"

namespace {

using sq5_test::FrameFixture;

class AppProviders : public FrameFixture {};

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
