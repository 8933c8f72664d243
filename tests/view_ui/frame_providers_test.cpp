// The providers the main frame and its view give the layers below them:
// installed while they exist, taken out when they go, and left alone when a
// newer frame has taken their place.
#include <memory>

#include "tests/view_ui/frame_fixture.h"
#include "view/input_dispatch.h"
#include "view/tool_host.h"
#include "view/ui/frame_controls.h"
#include "view/ui/vrd42k_view.h"

namespace {

using sq5_test::FrameFixture;

class FrameProviders : public FrameFixture {};

TEST_F(FrameProviders, TheFrameAndItsViewProvideWhileTheyExist) {
  CMainFrame* made = MakeFrame();
  EXPECT_EQ(&sq5::Provided<sq5::FrameControls>(), static_cast<sq5::FrameControls*>(made));
  EXPECT_EQ(&sq5::Provided<sq5::ToolHost>(), static_cast<sq5::ToolHost*>(made->view()));
  EXPECT_FALSE(sq5::HoldsPlaceholder<sq5::InputServicesProvider>());
  EXPECT_FALSE(sq5::HoldsPlaceholder<sq5::SelectionInputProvider>());
  EXPECT_FALSE(sq5::HoldsPlaceholder<sq5::EditingInputProvider>());
  frame.reset();
  EXPECT_TRUE(sq5::HoldsPlaceholder<sq5::FrameControls>());
  EXPECT_TRUE(sq5::HoldsPlaceholder<sq5::ToolHost>());
  EXPECT_TRUE(sq5::HoldsPlaceholder<sq5::EditingInputProvider>());
  // With no frame there is no launcher to run: the program is ending.
  EXPECT_EQ(sq5::Provided<sq5::FrameControls>().RunLauncherLoop(), 1);
  // The tools' calls reach nobody, and the client size is the one assumed
  // without a view.
  sq5::HostRedraw();
  sq5::HostSetBarField(sq5::kBarFieldMouseX, "1.000");
  EXPECT_EQ(sq5::Provided<sq5::ToolHost>().ClientWidth(), 800);
  EXPECT_EQ(sq5::Provided<sq5::ToolHost>().ClientHeight(), 600);
}

TEST_F(FrameProviders, AFrameThatGoesAfterANewerOneLeavesTheNewerOnesProviders) {
  CreateFrame();
  std::unique_ptr<CMainFrame> older = std::move(frame);
  CMainFrame* newer = CreateFrame();
  older.reset();
  EXPECT_EQ(&sq5::Provided<sq5::FrameControls>(), static_cast<sq5::FrameControls*>(newer));
  EXPECT_EQ(&sq5::Provided<sq5::ToolHost>(), static_cast<sq5::ToolHost*>(newer->view()));
}

}  // namespace
