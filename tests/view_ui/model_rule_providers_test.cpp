// The providers the model rules and the rescale need of higher modules
// (app/model_conformance.h, app/rescale.h): once the real program is made,
// the view, the editing tools, machine data and the exchange formats have
// each installed their own, so no check before output or rescale runs on a
// placeholder.
#include "app/model_conformance.h"
#include "app/rescale.h"
#include "platform/providers.h"
#include "tests/view_ui/frame_fixture.h"

namespace {

using sq5_test::FrameFixture;

class ModelRuleProviders : public FrameFixture {};

TEST_F(ModelRuleProviders, TheProgramInstallsEachModulesOwn) {
  MakeFrame();
  EXPECT_FALSE(sq5::HoldsPlaceholder<sq5::ConformanceViewProvider>());
  EXPECT_FALSE(sq5::HoldsPlaceholder<sq5::ConformanceEditingProvider>());
  EXPECT_FALSE(sq5::HoldsPlaceholder<sq5::OutputCheckProvider>());
  EXPECT_FALSE(sq5::HoldsPlaceholder<sq5::StandardTableProvider>());
  EXPECT_FALSE(sq5::HoldsPlaceholder<sq5::RescaleEditingProvider>());
  EXPECT_FALSE(sq5::HoldsPlaceholder<sq5::RescaleViewProvider>());
  // The view's presser rule refuses a reference beyond 255 (the placeholder
  // keeps every value).
  EXPECT_EQ(sq5::Provided<sq5::ConformanceViewProvider>().ValidatePresserIncrement(300, 0), 0);
  EXPECT_EQ(sq5::Provided<sq5::ConformanceViewProvider>().ValidatePresserIncrement(200, 0), 200);
}

}  // namespace
