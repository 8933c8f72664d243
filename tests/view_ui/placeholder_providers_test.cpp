// Which provided interfaces still hold their placeholder once the real
// program has installed its own (the main frame, the view and its
// information windows, every module's start-up). The list is printed, and
// it must equal the one written here: the work that builds a module
// installs its provider and takes the module's name off this list.
#include <iostream>
#include <string>
#include <vector>

#include "tests/view_ui/frame_fixture.h"
#include "platform/providers.h"
#include "view/editor_context.h"

namespace {

using sq5_test::FrameFixture;

class PlaceholderProviders : public FrameFixture {};

TEST_F(PlaceholderProviders, RemainingPlaceholdersAreTheListedOnes) {
  MakeFrame();
  const std::vector<std::string> remaining = sq5::Editor().Placeholders();
  std::cout << "Providers still holding their placeholder:";
  for (const std::string& name : remaining) std::cout << " [" << name << "]";
  std::cout << "\n";
  const std::vector<std::string> expected = {};
  EXPECT_EQ(remaining, expected);

  // Every interface a lower layer asked for so far, not only the view's.
  const std::vector<std::string> all = sq5::PlaceholderProviders();
  std::cout << "Interfaces still holding their placeholder:";
  for (const std::string& name : all) std::cout << " [" << name << "]";
  std::cout << "\n";
  EXPECT_EQ(all, expected);

  // Put back, the context holds nothing but placeholders.
  sq5::ResetProviders();
  EXPECT_EQ(sq5::Editor().Placeholders().size(), 9u);
}

}  // namespace
