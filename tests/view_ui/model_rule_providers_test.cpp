// The model rules' provider of the view (app/model_conformance.h) in the
// real program: the presser rule is the view's, not the placeholder's. That
// every module installs its providers is checked in
// placeholder_providers_test.
#include "app/model_conformance.h"
#include "platform/providers.h"
#include "tests/view_ui/frame_fixture.h"

namespace {

using sq5_test::FrameFixture;

class ModelRuleProviders : public FrameFixture {};

TEST_F(ModelRuleProviders, ThePresserRuleIsTheViews) {
  MakeFrame();
  // The view's presser rule refuses a reference beyond 255 (the placeholder
  // keeps every value).
  EXPECT_EQ(sq5::Provided<sq5::ConformanceViewProvider>().ValidatePresserIncrement(300, 0), 0);
  EXPECT_EQ(sq5::Provided<sq5::ConformanceViewProvider>().ValidatePresserIncrement(200, 0), 200);
}

}  // namespace
