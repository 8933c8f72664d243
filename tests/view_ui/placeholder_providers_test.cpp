// Which provided interfaces still hold their placeholder once the real
// program has installed its own (the main frame, the view and its
// information windows, every module's start-up). The list is printed, and
// it must equal the one written here: the work that builds a module
// installs its provider and takes the module's name off this list.
#include <iostream>
#include <string>
#include <vector>

#include "app/document_session.h"
#include "app/file_formats.h"
#include "app/image_layer.h"
#include "app/layers.h"
#include "app/model_conformance.h"
#include "app/rescale.h"
#include "app/settings_hooks.h"
#include "app/undo.h"
#include "dialogs/sewing_changes.h"
#include "editing/needle_trace_tool.h"
#include "editing/sewing_order.h"
#include "editing/transforms.h"
#include "platform/providers.h"
#include "tests/view_ui/frame_fixture.h"
#include "view/click_selection.h"
#include "view/editor_context.h"
#include "view/input_dispatch.h"
#include "view/tool_host.h"
#include "view/ui/frame_controls.h"

namespace {

using sq5_test::FrameFixture;

// Asks every provided interface once, so that the registry's list names
// each one still holding its placeholder, also one nothing has asked yet.
template <class... Interfaces>
void AskEach() {
  (sq5::HoldsPlaceholder<Interfaces>(), ...);
}

class PlaceholderProviders : public FrameFixture {};

TEST_F(PlaceholderProviders, RemainingPlaceholdersAreTheListedOnes) {
  MakeFrame();
  const std::vector<std::string> remaining = sq5::Editor().Placeholders();
  std::cout << "Providers still holding their placeholder:";
  for (const std::string& name : remaining) std::cout << " [" << name << "]";
  std::cout << "\n";
  const std::vector<std::string> expected = {};
  EXPECT_EQ(remaining, expected);

  // Every provided interface, not only the view's.
  using namespace sq5;
  AskEach<SessionProvider, ReadRepairProvider, TemplatePatternProvider, ImageLayerProvider,
          LayerViewStateProvider, LayerWindowProvider, ConformanceViewProvider,
          ConformanceEditingProvider, OutputCheckProvider, StandardTableProvider,
          RescaleEditingProvider, RescaleViewProvider, EditingStateResetProvider,
          TemplateStateProvider, UndoEditorProvider, PerforationGeneratorProvider,
          TraceWindowProvider, SewingOrderWindow, RotationFeedRunProvider,
          TentativeRotationProvider, SelectionPainter, ToolHost, FrameControls>();
  const std::vector<std::string> all = sq5::PlaceholderProviders();
  std::cout << "Interfaces still holding their placeholder:";
  for (const std::string& name : all) std::cout << " [" << name << "]";
  std::cout << "\n";
  // The rotation dialog and the trace window provide their end of the tool
  // when they first open: until then no window takes the cancel.
  const std::vector<std::string> untilTheirWindowOpens = {"tentative rotation", "trace window"};
  EXPECT_EQ(all, untilTheirWindowOpens);

  // Put back, the context holds nothing but placeholders.
  sq5::ResetProviders();
  EXPECT_EQ(sq5::Editor().Placeholders().size(), 9u);
}

}  // namespace
