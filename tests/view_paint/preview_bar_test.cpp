// The preview bars: their buttons and texts by template, the enable state
// of Previous and Next, and the commands the buttons send.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <string>
#include <vector>

#include "app/message_tables.h"
#include "platform/resource_bundle.h"
#include "platform/resource_text.h"
#include "platform/temp_dir.h"
#include "resources/qres_writer.h"
#include "view/command_router.h"
#include "view/editor_context.h"
#include "view/editor_context.h"
#include "view/ui/preview_bar.h"

namespace {

// Builds preview bars against a language bundle made for the test and checks their texts, enable
// state and routed commands. Set-up packs the English bar table from the source tree into a
// temporary bundle, loads it into the shared language library and registers handlers that record
// each command id in the order it arrives. The library, the handlers and the two preview flags
// outlive a test, so tear-down puts them back.
class PreviewBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string table = sq5test::ReadText(std::string(SQ5_SOURCE_DIR) +
                                                "/resources/eng/dialogs/preview_bars.txt");
    // A fatal failure here skips the test body, so an unreadable table shows up as such and not as
    // wrong button texts.
    ASSERT_FALSE(table.empty());
    const std::string path = dir_.File("eng.rcc");
    sq5test::WriteBytes(path, sq5test::BuildQres({{"bundle.txt", "codepage\t932\n"},
                                                  {"dialogs/preview_bars.txt", table}}));
    std::string error;
    ASSERT_TRUE(sq5::ActiveLanguageLibrary().Load(path, &error)) << error;
    for (int id : {720, 721, 722, 723})
      sq5::RegisterCommandHandler(id, [this, id] { routed.push_back(id); });
  }
  void TearDown() override {
    // The handlers capture this fixture, so they must go before it is destroyed.
    for (int id : {720, 721, 722, 723}) sq5::RegisterCommandHandler(id, nullptr);
    sq5::ActiveLanguageLibrary().Unload();
    sq5::Editor().machineDataInput().SetPreviewHasPrev(0);
    sq5::Editor().machineDataInput().SetPreviewHasNext(0);
  }
  static QString Text(const sq5::PreviewBar& bar, int id) {
    QPushButton* button = bar.Button(id);
    return button ? button->text() : QString("<none>");
  }
  sq5test::TempDir dir_;
  std::vector<int> routed;
};

TEST_F(PreviewBarTest, EachTemplateHasItsButtons) {
  ASSERT_NE(qApp, nullptr);
  sq5::PreviewBar browse(sq5::kPreviewBrowseBar);
  EXPECT_EQ(Text(browse, 720), "Open");
  EXPECT_EQ(Text(browse, 722), "Previous");
  EXPECT_EQ(Text(browse, 723), "Next");
  EXPECT_EQ(Text(browse, 721), "Back");
  sq5::PreviewBar single(sq5::kPreviewOpenBar);
  EXPECT_EQ(Text(single, 720), "OK");
  EXPECT_EQ(Text(single, 721), "Back");
  EXPECT_EQ(single.Button(722), nullptr);
  EXPECT_EQ(single.Button(723), nullptr);
}

TEST_F(PreviewBarTest, PreviousAndNextFollowTheListAndButtonsRouteTheirCommands) {
  // The flags are set before the bar is built because the first checks expect its initial state to
  // follow them, without a call to UpdateButtons.
  sq5::Editor().machineDataInput().SetPreviewHasPrev(0);
  sq5::Editor().machineDataInput().SetPreviewHasNext(1);
  sq5::PreviewBar bar(sq5::kPreviewBrowseBar);
  EXPECT_FALSE(bar.Button(722)->isEnabled());
  EXPECT_TRUE(bar.Button(723)->isEnabled());
  // Qt ignores click() on a disabled button, so just the enabled ones are pressed.
  bar.Button(723)->click();
  bar.Button(721)->click();
  EXPECT_EQ(routed, (std::vector<int>{723, 721}));
  sq5::Editor().machineDataInput().SetPreviewHasPrev(1);
  sq5::Editor().machineDataInput().SetPreviewHasNext(0);
  bar.UpdateButtons();
  EXPECT_TRUE(bar.Button(722)->isEnabled());
  EXPECT_FALSE(bar.Button(723)->isEnabled());
}

}  // namespace
