// The print preview of the real main frame: its page set-up button is the
// pattern's page set-up, and the preview lays its page out again from it.
#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QPrinter>

#include "app/command_ids.h"
#include "app/pattern_header.h"
#include "tests/view_ui/frame_fixture.h"
#include "view/ui/print_preview.h"

namespace {

namespace cmd = sq5::cmd;

class PrintPreviewTest : public sq5_test::FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    MakeFrame();
  }
};

// The page set-up button opens the page set-up dialog of the pattern (not a
// printer page dialog whose choice the page layout would override); the
// orientation chosen there becomes the pattern's and the preview's.
TEST_F(PrintPreviewTest, PageSetupButtonSetsThePatternsPage) {
  g_PatternSettings.orientation = 1;  // portrait
  g_PatternSettings.gridPrintInterval = 100;  // a printed grid of 10 mm
  std::string setup;
  int pageSetupButtons = 0;
  QPageLayout::Orientation shown = QPageLayout::Portrait;
  const int ran = RunWithDialogSteps(cmd::kPrintPreview, {
      [&pageSetupButtons](QDialog* d) {
        for (QAction* a : d->findChildren<QAction*>(QStringLiteral("PreviewPageSetup"))) {
          ++pageSetupButtons;
          QMetaObject::invokeMethod(a, "trigger", Qt::QueuedConnection);
        }
      },
      [&setup](QDialog* d) {
        setup = d->metaObject()->className();
        if (auto* landscape = d->findChild<QAbstractButton*>(QStringLiteral("ctl695"))) landscape->click();
        if (auto* ok = d->findChild<QAbstractButton*>(QStringLiteral("ctl1"))) ok->click();
        // A refused page set-up stays open: it is closed so that the test ends.
        if (d->isVisible()) QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection);
      },
      [&shown](QDialog* d) {
        if (auto* preview = qobject_cast<sq5::PrintPreviewWindow*>(d))
          shown = preview->printer()->pageLayout().orientation();
        QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection);
      }});
  EXPECT_EQ(ran, 3);
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  EXPECT_EQ(pageSetupButtons, 1);
  EXPECT_EQ(setup, "PRSET_DLG");
  EXPECT_EQ(g_PatternSettings.orientation, 2);
  EXPECT_EQ(shown, QPageLayout::Landscape);
}

}  // namespace
