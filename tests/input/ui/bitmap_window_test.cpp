// The bitmap window and its dialogs with the real bundle texts, and the
// underlay drawn under the pattern, on the offscreen platform.
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/message_tables.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "input/bitmap_commands.h"
#include "input/bitmap_underlay.h"
#include "input/ui/bitmap_dialogs.h"
#include "input/ui/bitmap_painter.h"
#include "input/ui/bitmap_window.h"
#include "platform/code_page.h"
#include "platform/resource_bundle.h"
#include "platform/resource_text.h"
#include "support/reset_all_state.h"
#include "view/input_dispatch.h"
#include "view/scripted_host.h"
#include "view/view_globals.h"

// Font fallback for the Japanese and Chinese texts keeps a fontconfig
// cache the library never frees.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

QApplication* App() {
  static int argc = 1;
  static char name[] = "input_ui_tests";
  static char* argv[] = {name, nullptr};
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
  static QApplication* app = new QApplication(argc, argv);
  return app;
}

class BitmapWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    sq5_test::ResetAllState();
    std::string error;
    ASSERT_TRUE(sq5::ActiveLanguageLibrary().Load(SQ5_BINARY_DIR "/bin/SQ-5_ENG.rcc", &error)) << error;
    sq5::SetCurrentUiCodePage(sq5::ActiveLanguageLibrary().codePage());
    ASSERT_EQ(LoadMessageTables(), 0);
    sq5::InstallBitmapUnderlay();
  }
  void TearDown() override {
    if (sq5::BitmapWindow() != nullptr) delete sq5::BitmapWindow();
    sq5_test::ResetAllState();
  }
  // A w x h white picture whose top-left pixel is red, one pixel per view
  // unit at zoom 1 and 100 micrometres per unit.
  void HoldPicture(int w, int h) {
    sq5::CCntrlBmp& bmp = sq5::g_BackgroundBitmap;
    sq5::BitmapUnderlayState& s = sq5::g_BitmapUnderlay;
    bmp.palette.assign(256, sq5::BmpColour{});
    bmp.palette[0] = {255, 255, 255, 0};
    bmp.palette[1] = {0, 0, 255, 0};
    bmp.paletteCount = 2;
    bmp.rowStride = (w + 3) / 4 * 4;
    bmp.pixels.assign(static_cast<size_t>(bmp.rowStride) * h, 0);
    bmp.pixels[0] = 1;
    s.widthPx = w;
    s.heightPx = h;
    s.pixelsPerMetreX = s.pixelsPerMetreY = 10000;
    s.loaded = 1;
    s.hidden = 0;
    g_Zoom = 1.0;
    g_Resolution = 100;
  }
  sq5::test::ScriptedHost host;
};

TEST_F(BitmapWindowTest, UnderlayIsDrawnUnderThePatternTopRowUp) {
  HoldPicture(10, 10);
  QImage canvas(40, 40, QImage::Format_RGB32);
  canvas.fill(Qt::black);
  {
    QPainter painter(&canvas);
    painter.translate(20, 20);
    painter.scale(1, -1);  // view units, y up
    sq5::DrawBackgroundBitmap(painter);
  }
  // The picture covers view x -5..5, y -5..5: device 15..24.
  EXPECT_EQ(canvas.pixel(15, 15), qRgb(255, 0, 0));
  EXPECT_EQ(canvas.pixel(24, 24), qRgb(255, 255, 255));
  EXPECT_EQ(canvas.pixel(16, 15), qRgb(255, 255, 255));
  EXPECT_EQ(canvas.pixel(14, 15), qRgb(0, 0, 0));
  // Hidden: nothing.
  sq5::g_BitmapUnderlay.hidden = 1;
  canvas.fill(Qt::black);
  {
    QPainter painter(&canvas);
    painter.translate(20, 20);
    painter.scale(1, -1);
    sq5::DrawBackgroundBitmap(painter);
  }
  EXPECT_EQ(canvas.pixel(20, 20), qRgb(0, 0, 0));
}

TEST_F(BitmapWindowTest, WindowOpensOnceAndItsShowCheckSpringsBack) {
  sq5::OpenBitmapWindow(nullptr);
  sq5::BITMAP_DLG* window = sq5::BitmapWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Bitmap"));
  sq5::OpenBitmapWindow(nullptr);
  EXPECT_EQ(sq5::BitmapWindow(), window);
  // No picture: the show check springs back after message 411.
  auto* show = window->findChild<QPushButton*>(QStringLiteral("ctl946"));
  ASSERT_NE(show, nullptr);
  show->click();
  EXPECT_EQ(host.messages, (std::vector<int>{sq5::kMsgBmpNotLoaded}));
  EXPECT_FALSE(show->isChecked());
  // Zoom with no picture: 411; on layer 2: 516 (the show check is allowed).
  window->findChild<QPushButton*>(QStringLiteral("ctl921"))->click();
  g_ActiveLayer = 2;
  window->findChild<QPushButton*>(QStringLiteral("ctl921"))->click();
  EXPECT_EQ(host.messages, (std::vector<int>{sq5::kMsgBmpNotLoaded, sq5::kMsgBmpNotLoaded, sq5::kMsgNotOnLayer2}));
  g_ActiveLayer = 1;
  // With a picture the check hides and shows it.
  HoldPicture(8, 8);
  show->setChecked(true);
  show->click();
  EXPECT_EQ(sq5::g_BitmapUnderlay.hidden, 1);
  show->click();
  EXPECT_EQ(sq5::g_BitmapUnderlay.hidden, 0);
  // Discarding clears the check; registration disables the buttons.
  sq5::DiscardBackgroundBitmap();
  EXPECT_FALSE(show->isChecked());
  window->EnableBitmapButtons(0);
  EXPECT_FALSE(show->isEnabled());
  EXPECT_TRUE(window->findChild<QPushButton*>(QStringLiteral("ctl2"))->isEnabled());
  // The Close button takes the window off the screen and ends it.
  window->show();
  QPointer<sq5::BITMAP_DLG> closed(window);
  window->findChild<QPushButton*>(QStringLiteral("ctl2"))->click();
  EXPECT_FALSE(closed.isNull() ? false : closed->isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(closed.isNull());
  EXPECT_EQ(sq5::BitmapWindow(), nullptr);
}

TEST_F(BitmapWindowTest, DialogFieldsRefuseAndApply) {
  {
    sq5::BMP_ZOOM_DLG zoom(nullptr);
    EXPECT_EQ(zoom.Edit(883)->text(), QStringLiteral("100.00"));
    zoom.Edit(883)->setText(QStringLiteral("5"));
    zoom.OnOK();
    zoom.Edit(883)->setText(QStringLiteral("abc"));
    zoom.OnOK();
    EXPECT_EQ(host.messages, (std::vector<int>{sq5::kMsgScaleRange, sq5::kMsgPositiveReal}));
    zoom.Edit(883)->setText(QStringLiteral("150"));
    zoom.Edit(884)->setText(QStringLiteral("50"));
    zoom.findChild<QCheckBox*>(QStringLiteral("ctl912"))->setChecked(false);
    zoom.OnOK();
    EXPECT_DOUBLE_EQ(sq5::g_BitmapUnderlay.zoomFactorX, 1.5);
    EXPECT_DOUBLE_EQ(sq5::g_BitmapUnderlay.zoomFactorY, 0.5);
    // The up-down adds 1 % and, with the same ratio, copies the value.
    zoom.findChild<QCheckBox*>(QStringLiteral("ctl912"))->setChecked(true);
    zoom.OnSpin(883, -1);
    EXPECT_EQ(zoom.Edit(883)->text(), QStringLiteral("151.00"));
    EXPECT_EQ(zoom.Edit(884)->text(), QStringLiteral("151.00"));
  }
  host.messages.clear();
  {
    sq5::BMP_MOVE_DLG move(nullptr);
    // The mouse radio: no field is checked at OK; registration starts.
    move.Radio(888)->click();
    EXPECT_FALSE(move.Edit(890)->isEnabled());
    move.Edit(890)->setText(QStringLiteral("x"));
    move.OnOK();
    EXPECT_EQ(g_ToolState, 40);
    EXPECT_EQ(sq5::g_BitmapUnderlay.registrationKind, 1);
    EXPECT_TRUE(host.messages.empty());
    move.Radio(889)->click();
    move.Edit(890)->setText(QStringLiteral("-16384"));
    move.Edit(891)->setText(QString());
    move.OnOK();
    move.Edit(891)->setText(QStringLiteral("16383.5"));
    move.OnOK();
    EXPECT_EQ(host.messages, (std::vector<int>{sq5::kMsgRealNumber, sq5::kMsgCoordinateLimit}));
    move.Edit(891)->setText(QStringLiteral("2.5"));
    move.OnOK();
    EXPECT_EQ(sq5::g_BitmapUnderlay.directEntry, 1);
    EXPECT_DOUBLE_EQ(sq5::g_BitmapUnderlay.moveMmX, -16384);
  }
  host.messages.clear();
  {
    HoldPicture(10, 10);
    sq5::g_BitmapUnderlay.pixelsPerMetreX = sq5::g_BitmapUnderlay.pixelsPerMetreY = 0;
    sq5::ComputeBitmapDisplaySize();
    sq5::BMP_SIZE_DLG size(nullptr);
    size.Edit(909)->setText(QStringLiteral("254"));
    size.Edit(910)->setText(QStringLiteral("0.01"));
    size.OnOK();
    EXPECT_EQ(host.messages, (std::vector<int>{sq5::kMsgBmpDpiRange}));
    size.Edit(910)->setText(QStringLiteral("254"));
    size.OnOK();
    EXPECT_EQ(sq5::g_BitmapUnderlay.pixelsPerMetreX, 10000);
    EXPECT_EQ(sq5::g_BitmapUnderlay.pixelsPerMetreY, 10000);
    EXPECT_DOUBLE_EQ(sq5::g_BitmapUnderlay.sizeMmX, 1.0);
    EXPECT_DOUBLE_EQ(sq5::g_BitmapUnderlay.pixelViewSizeX, 1.0);
    // A size that leaves the picture below one view unit is refused and
    // the values before come back.
    size.SetMode(1);
    size.Edit(904)->setText(QStringLiteral("0.001"));
    size.Edit(905)->setText(QStringLiteral("1"));
    size.OnOK();
    EXPECT_EQ(host.messages, (std::vector<int>{sq5::kMsgBmpDpiRange, sq5::kMsgBmpBadPixelSize}));
    EXPECT_EQ(sq5::g_BitmapUnderlay.pixelsPerMetreX, 10000);
    EXPECT_DOUBLE_EQ(sq5::g_BitmapUnderlay.sizeMmX, 1.0);
  }
  // Paths: .bmp and .BMP only.
  EXPECT_EQ(sq5::CheckBitmapPath("/a/b.bmp"), 0);
  EXPECT_EQ(sq5::CheckBitmapPath("/a/b.BMP"), 0);
  EXPECT_EQ(sq5::CheckBitmapPath("/a/b.Bmp"), 405);
  EXPECT_EQ(sq5::CheckBitmapPath("/a/b"), 405);
}

// Fills the modal dialog that opens next and presses its OK.
void OnNextDialog(std::function<void(sq5::FormDialog*)> fill) {
  QTimer::singleShot(0, [fill] {
    auto* dialog = qobject_cast<sq5::FormDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    fill(dialog);
    if (dialog->isVisible()) dialog->reject();  // a refusal left it open
  });
}

// Read takes a full path typed after the folder its field opens with as it
// stands, and a file that is not there is refused naming its path.
TEST_F(BitmapWindowTest, ReadTakesATypedFullPathAndNamesAMissingFile) {
  char folder[] = "/tmp/sq5_bmpread_XXXXXX";
  const std::string dir = mkdtemp(folder);
  HoldPicture(4, 2);
  sq5::g_BitmapUnderlay.pixelsPerMetreX = sq5::g_BitmapUnderlay.pixelsPerMetreY = 1000;
  ASSERT_EQ(sq5::g_BackgroundBitmap.WriteBmpFile(dir + "/pic.bmp"), 0);
  sq5::ResetBitmapModule();
  sq5::g_BitmapUnderlay.lastFolder = "/nowhere/else";
  sq5::OpenBitmapWindow(nullptr);
  sq5::BITMAP_DLG* window = sq5::BitmapWindow();
  ASSERT_NE(window, nullptr);
  std::string opened;
  OnNextDialog([dir, &opened](sq5::FormDialog* d) {
    opened = d->Edit(880)->text().toStdString();
    d->Edit(880)->setText(d->Edit(880)->text() + QString::fromStdString(dir + "/missing.bmp"));
    d->OnOK();
  });
  window->OnRead();
  EXPECT_EQ(opened, "/nowhere/else/");
  EXPECT_EQ(host.messages, (std::vector<int>{sq5::kMsgFileMissing}));
  ASSERT_EQ(host.messageTexts.size(), 1u);
  EXPECT_NE(host.messageTexts[0].find(dir + "/missing.bmp"), std::string::npos) << host.messageTexts[0];
  EXPECT_EQ(host.messageTexts[0].find("/nowhere"), std::string::npos) << host.messageTexts[0];
  OnNextDialog([dir](sq5::FormDialog* d) {
    d->Edit(880)->setText(d->Edit(880)->text() + QString::fromStdString(dir + "/pic.bmp"));
    d->OnOK();
  });
  window->OnRead();
  EXPECT_EQ(sq5::g_BitmapUnderlay.loaded, 1);
  EXPECT_EQ(sq5::g_BitmapUnderlay.lastFolder, dir);
  EXPECT_EQ(host.messages.size(), 1u);
  std::filesystem::remove_all(dir);
}

TEST_F(BitmapWindowTest, ReadAndCloseThroughTheWindowKeepAnEditedPictureWhenTheSaveFails) {
  char folder[] = "/tmp/sq5_bmpwin_XXXXXX";
  const std::string dir = mkdtemp(folder);
  std::snprintf(g_WorkFolder, sizeof g_WorkFolder, "%s", dir.c_str());
  // A 4 x 2 8-bit file at 1000 pixels per metre, written by the controller.
  HoldPicture(4, 2);
  sq5::g_BitmapUnderlay.pixelsPerMetreX = sq5::g_BitmapUnderlay.pixelsPerMetreY = 1000;
  ASSERT_EQ(sq5::g_BackgroundBitmap.WriteBmpFile(dir + "/pic.bmp"), 0);
  sq5::ResetBitmapModule();
  sq5::OpenBitmapWindow(nullptr);
  sq5::BITMAP_DLG* window = sq5::BitmapWindow();
  ASSERT_NE(window, nullptr);
  g_PatternSettings.bitmapPosition = {30, 40};
  // Read: a path with another extension is refused (405), then the file.
  OnNextDialog([dir](sq5::FormDialog* d) {
    d->Edit(880)->setText(QString::fromStdString(dir + "/pic.Bmp"));
    d->OnOK();
    d->Edit(880)->setText(QString::fromStdString(dir + "/pic.bmp"));
    d->OnOK();
  });
  window->OnRead();
  EXPECT_EQ(host.messages, (std::vector<int>{sq5::kMsgBmpSpecifyFile}));
  ASSERT_EQ(sq5::g_BitmapUnderlay.loaded, 1);
  EXPECT_EQ(sq5::g_BitmapUnderlay.centreX, 30);
  EXPECT_EQ(sq5::g_BitmapUnderlay.lastFolder, dir);
  EXPECT_EQ(window->showCheck(), 1);
  // Edited, then Close bitmap with Yes and a save that fails: the picture
  // and its edited flag stay, the remembered centre is untouched.
  sq5::SetBitmapModified(1);
  host.answers = {sq5::kIdYes};
  OnNextDialog([dir](sq5::FormDialog* d) {
    d->Edit(918)->setText(QString::fromStdString(dir + "/no/folder/x.bmp"));
    d->OnOK();
  });
  window->OnCloseBitmap();
  EXPECT_EQ(host.confirmations, (std::vector<int>{sq5::kConfirmSaveEditedBitmap}));
  EXPECT_EQ(host.messages, (std::vector<int>{sq5::kMsgBmpSpecifyFile, sq5::kMsgOpenError}));
  EXPECT_EQ(sq5::g_BitmapUnderlay.loaded, 1);
  EXPECT_EQ(sq5::g_BitmapUnderlay.modified, 1);
  EXPECT_EQ(g_PatternSettings.bitmapPosition.x, 30);
  // Read another picture, Yes, and the save fails again: the edited
  // picture stays and no read dialog follows.
  host.answers = {sq5::kIdYes};
  bool readOffered = false;
  OnNextDialog([dir, &readOffered](sq5::FormDialog* d) {
    d->Edit(918)->setText(QString::fromStdString(dir + "/no/folder/x.bmp"));
    QTimer::singleShot(0, [&readOffered] {
      if (auto* next = qobject_cast<sq5::FormDialog*>(QApplication::activeModalWidget())) {
        readOffered = true;
        next->reject();
      }
    });
    d->OnOK();
  });
  window->OnRead();
  QApplication::processEvents();
  EXPECT_FALSE(readOffered);
  EXPECT_EQ(host.messages, (std::vector<int>{sq5::kMsgBmpSpecifyFile, sq5::kMsgOpenError, sq5::kMsgOpenError}));
  EXPECT_EQ(sq5::g_BitmapUnderlay.loaded, 1);
  EXPECT_EQ(sq5::g_BitmapUnderlay.modified, 1);
  // Yes with a save that works: saved, then closed.
  host.answers = {sq5::kIdYes};
  OnNextDialog([dir](sq5::FormDialog* d) {
    d->Edit(918)->setText(QString::fromStdString(dir + "/saved.bmp"));
    d->OnOK();
  });
  window->OnCloseBitmap();
  EXPECT_TRUE(std::filesystem::exists(dir + "/saved.bmp"));
  EXPECT_EQ(sq5::g_BitmapUnderlay.loaded, 0);
  EXPECT_EQ(window->showCheck(), 0);
  std::filesystem::remove_all(dir);
  g_WorkFolder[0] = '\0';
}

TEST_F(BitmapWindowTest, MoveByMouseLocksTheWindowUntilTheMoveIsConfirmed) {
  sq5::OpenBitmapWindow(nullptr);
  sq5::BITMAP_DLG* window = sq5::BitmapWindow();
  ASSERT_NE(window, nullptr);
  HoldPicture(6, 6);
  sq5::g_BitmapUnderlay.centreX = 0;
  OnNextDialog([](sq5::FormDialog* d) {
    d->Radio(888)->click();
    d->OnOK();
  });
  window->OnMove();
  EXPECT_EQ(g_ToolState, 40);
  EXPECT_EQ(host.toolbarsLocked, 1);
  EXPECT_EQ(host.menusLocked, 1);
  auto* read = window->findChild<QPushButton*>(QStringLiteral("ctl882"));
  EXPECT_FALSE(read->isEnabled());
  EXPECT_TRUE(window->findChild<QPushButton*>(QStringLiteral("ctl903"))->isEnabled());
  // Base point, finish, target, finish, Yes: moved, everything unlocked.
  sq5::DispatchLeftClick(nullptr, 0, 10, 10);
  sq5::CancelTool(nullptr, 0);
  sq5::DispatchLeftClick(nullptr, 0, 60, 30);
  host.answers = {sq5::kIdYes};
  sq5::CancelTool(nullptr, 0);
  EXPECT_EQ(g_ToolState, 0);
  EXPECT_EQ(sq5::g_BitmapUnderlay.centreX, 50);
  EXPECT_EQ(sq5::g_BitmapUnderlay.centreY, 20);
  EXPECT_EQ(host.toolbarsLocked, 0);
  EXPECT_EQ(host.menusLocked, 0);
  EXPECT_TRUE(read->isEnabled());
}

}  // namespace
