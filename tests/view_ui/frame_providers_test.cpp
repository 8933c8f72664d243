// What the modules of the main frame provide to the layers below them (the
// document session, the read repairs, the DXF import's picture, the
// perforation walk and generator, the sewing-order window): provided once
// the frame is made, and what points into the frame taken out with it, so
// that nothing below calls into a frame that is gone.
#include <QWidget>

#include "app/document_session.h"
#include "app/image_layer.h"
#include "dialogs/sewing_changes.h"
#include "editing/sewing_order.h"
#include "platform/providers.h"
#include "tests/view_ui/frame_fixture.h"

namespace {

using sq5_test::FrameFixture;

class FrameProviders : public FrameFixture {};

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
