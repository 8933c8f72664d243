// The providers the main frame, its view and the frame's modules give the
// layers below them (the frame controls and tool host, the input services,
// the document session, the read repairs, the DXF import's picture, the
// perforation walk and generator, the sewing-order window): installed while
// they exist, what points into the frame taken out when it goes, so that
// nothing below calls into a frame that is gone, and left alone when a
// newer frame has taken their place.
#include <QWidget>
#include <memory>

#include "app/document_session.h"
#include "app/image_layer.h"
#include "dialogs/sewing_changes.h"
#include "editing/sewing_order.h"
#include "platform/providers.h"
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
  EXPECT_FALSE(sq5::HoldsPlaceholder<sq5::EditCommandProvider>());
  frame.reset();
  EXPECT_TRUE(sq5::HoldsPlaceholder<sq5::FrameControls>());
  EXPECT_TRUE(sq5::HoldsPlaceholder<sq5::ToolHost>());
  EXPECT_TRUE(sq5::HoldsPlaceholder<sq5::EditCommandProvider>());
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

TEST_F(FrameProviders, TheFramesModulesProvideAndWhatPointsIntoTheFrameLeavesWithIt) {
  MakeFrame();
  EXPECT_FALSE(sq5::HoldsPlaceholder<sq5::SessionProvider>());
  EXPECT_FALSE(sq5::HoldsPlaceholder<sq5::ReadRepairProvider>());
  EXPECT_FALSE(sq5::HoldsPlaceholder<sq5::ImageLayerProvider>());
  EXPECT_FALSE(sq5::HoldsPlaceholder<sq5::RotationFeedRunProvider>());
  EXPECT_FALSE(sq5::HoldsPlaceholder<sq5::PerforationGeneratorProvider>());
  // The window itself is the provided sewing-order window.
  EXPECT_NE(dynamic_cast<QWidget*>(&sq5::Provided<sq5::SewingOrderWindow>()), nullptr);

  frame.reset();
  EXPECT_TRUE(sq5::HoldsPlaceholder<sq5::SessionProvider>());
  EXPECT_TRUE(sq5::HoldsPlaceholder<sq5::RotationFeedRunProvider>());
  EXPECT_TRUE(sq5::HoldsPlaceholder<sq5::SewingOrderWindow>());
}

}  // namespace
