// The PLT and DXF input dialogs with the real bundles: their texts, one
// preview per page or layer, the list buttons, the needle-drop controls,
// and what OK leaves.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "app/current_setting_block.h"
#include "app/editor_globals.h"
#include "app/message_tables.h"
#include "exchange/dxf_image_layer.h"
#include "exchange/ui/dxf_input_dlg.h"
#include "exchange/ui/image_layer_painter.h"
#include "exchange/ui/plt_input_dlg.h"
#include "platform/code_page.h"
#include "platform/message_box.h"
#include "platform/resource_bundle.h"
#include "platform/resource_text.h"
#include "tests/support/reset_all_state.h"

// Font fallback for the Japanese and Chinese texts keeps a fontconfig
// cache the library never frees.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

QApplication* App() {
  static int argc = 1;
  static char name[] = "exchange_ui_tests";
  static char* argv[] = {name, nullptr};
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
  static QApplication* app = new QApplication(argc, argv);
  return app;
}

class PltInputDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    sq5_test::ResetAllState();
    std::string error;
    ASSERT_TRUE(sq5::ActiveLanguageLibrary().Load(SQ5_BINARY_DIR "/bin/SQ-5_ENG.rcc", &error)) << error;
    sq5::SetCurrentUiCodePage(sq5::ActiveLanguageLibrary().codePage());
    ASSERT_EQ(LoadMessageTables(), 0);
    previous_ = sq5::SetMessageBoxHandler([this](void*, const std::string& text, const std::string&, int) {
      boxes_.push_back(text);
      return static_cast<int>(sq5::kIdOk);
    });
    plot_.shapes = {sq5::HpglShape{1, 1, {{0, 0}, {100, 0}}}, sq5::HpglShape{4, 3, {{0, 0}, {50, 50}, {0, 50}, {0, 0}}}};
  }
  void TearDown() override {
    sq5::SetMessageBoxHandler(previous_);
    sq5_test::ResetAllState();
  }
  sq5::PltPlot plot_;
  sq5::PltInputLimits limits_{100, 12700, 2500, 2000};
  std::vector<std::string> boxes_;
  sq5::MessageBoxHandler previous_;
};

TEST_F(PltInputDlgTest, PagesOptionsAndOk) {
  CPLTInputDlg dialog(nullptr, plot_, limits_);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("PLT Input"));
  QListWidget* pages = dialog.pageList();
  ASSERT_EQ(pages->count(), 3);
  EXPECT_EQ(pages->item(1)->text(), QStringLiteral("2"));
  EXPECT_FALSE(pages->item(0)->icon().isNull());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pages->item(i)->checkState(), Qt::Checked);
  EXPECT_EQ(dialog.Edit(sq5::kPltPitch)->text(), QStringLiteral("2.000"));
  EXPECT_EQ(dialog.Edit(sq5::kPltSpeed)->text(), QStringLiteral("2500"));
  EXPECT_FALSE(dialog.Edit(sq5::kPltAngle)->isEnabled());
  for (QPushButton* button : dialog.findChildren<QPushButton*>())
    EXPECT_FALSE(button->text().isEmpty());

  // "Do not add": the numbers are left alone, even a wrong one.
  dialog.Radio(sq5::kPltNeedleNo)->click();
  EXPECT_FALSE(dialog.Edit(sq5::kPltPitch)->isEnabled());
  dialog.Edit(sq5::kPltPitch)->setText(QStringLiteral("x"));
  // No page ticked: OK leaves the dialog open without a message.
  static_cast<QPushButton*>(dialog.Control(sq5::kPltClearAll))->click();
  dialog.OnOK();
  EXPECT_EQ(dialog.result(), 0);
  EXPECT_TRUE(boxes_.empty());
  pages->item(2)->setCheckState(Qt::Checked);
  dialog.OnOK();
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_EQ(dialog.choices().pages, std::vector<int>{3});
  EXPECT_EQ(dialog.choices().needleDrops, 1);
  EXPECT_EQ(sq5::g_PltNeedleDrops, 1);
}

TEST_F(PltInputDlgTest, WrongPitchFocusesItsField) {
  CPLTInputDlg dialog(nullptr, plot_, limits_);
  dialog.show();
  dialog.Edit(sq5::kPltPitch)->setText(QStringLiteral("13"));
  dialog.OnOK();
  EXPECT_EQ(dialog.result(), 0);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(dialog.Edit(sq5::kPltPitch)->selectedText(), QStringLiteral("13"));
  dialog.Edit(sq5::kPltPitch)->setText(QStringLiteral("2.5"));
  dialog.Radio(sq5::kPltShapePointNo)->click();
  EXPECT_TRUE(dialog.Edit(sq5::kPltAngle)->isEnabled());
  dialog.Edit(sq5::kPltAngle)->setText(QStringLiteral("90"));
  dialog.OnOK();
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_EQ(dialog.choices().pitch, 2500);
  EXPECT_EQ(sq5::g_NeedleJudgementAngle, 90);
  EXPECT_EQ(g_CurrentSewingPitch, 2500);
}

TEST_F(PltInputDlgTest, InstalledForTheImports) {
  EXPECT_FALSE(static_cast<bool>(sq5::g_PltInputDialog));
  sq5::RegisterPltInputDialog(nullptr);
  EXPECT_TRUE(static_cast<bool>(sq5::g_PltInputDialog));
  sq5::g_PltInputDialog = nullptr;
}

class DxfInputDlgTest : public PltInputDlgTest {
 protected:
  void SetUp() override {
    PltInputDlgTest::SetUp();
    sq5::DxfShape line;
    line.points = {{0, 0}, {100, 0}};
    line.layer = "CUT";
    sq5::DxfShape mark = line;
    mark.layer = "MARK";
    drawing_.shapes = {line, mark};
  }
  sq5::DxfDrawing drawing_;
};

TEST_F(DxfInputDlgTest, LayersOptionsAndOk) {
  CThumbnailDlg dialog(nullptr, drawing_, limits_);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("DXF Input"));
  QListWidget* layers = dialog.layerList();
  ASSERT_EQ(layers->count(), 2);
  EXPECT_EQ(layers->item(1)->text(), QStringLiteral("MARK"));
  EXPECT_FALSE(layers->item(0)->icon().isNull());
  EXPECT_TRUE(dialog.Radio(sq5::kDxfCornerYes)->isChecked());
  for (QPushButton* button : dialog.findChildren<QPushButton*>())
    EXPECT_FALSE(button->text().isEmpty());

  // Nothing ticked: OK leaves the dialog open without a message.
  static_cast<QPushButton*>(dialog.Control(sq5::kDxfClearAll))->click();
  dialog.OnOK();
  EXPECT_EQ(dialog.result(), 0);
  EXPECT_TRUE(boxes_.empty());
  layers->item(1)->setCheckState(Qt::Checked);
  dialog.Radio(sq5::kDxfCornerNo)->click();
  dialog.Radio(sq5::kPltNeedleNo)->click();
  EXPECT_FALSE(dialog.Edit(sq5::kPltPitch)->isEnabled());
  dialog.OnOK();
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_EQ(dialog.choices().layers, std::vector<std::string>{"MARK"});
  EXPECT_EQ(dialog.choices().corner, 1);
  EXPECT_EQ(sq5::g_DxfNeedleDropChoice, 1);

  EXPECT_FALSE(static_cast<bool>(sq5::g_DxfInputDialogWindow));
  sq5::RegisterDxfInputDialog(nullptr);
  EXPECT_TRUE(static_cast<bool>(sq5::g_DxfInputDialogWindow));
  sq5::g_DxfInputDialogWindow = nullptr;
}

// The second list: the layers read as a picture, none ticked at first;
// only layers that are also kept go into the choice.
TEST_F(DxfInputDlgTest, ImageLayersAreTickedInTheSecondList) {
  CThumbnailDlg dialog(nullptr, drawing_, limits_);
  dialog.show();
  QListWidget* images = dialog.imageLayerList();
  ASSERT_EQ(images->count(), 2);
  EXPECT_EQ(images->item(0)->text(), QStringLiteral("CUT"));
  EXPECT_EQ(images->iconSize(), QSize(50, 50));
  EXPECT_FALSE(images->item(0)->icon().isNull());
  for (int i = 0; i < images->count(); ++i) EXPECT_EQ(images->item(i)->checkState(), Qt::Unchecked);
  static_cast<QPushButton*>(dialog.Control(sq5::kDxfImageSelectAll))->click();
  for (int i = 0; i < images->count(); ++i) EXPECT_EQ(images->item(i)->checkState(), Qt::Checked);
  // MARK is not kept: ticked as a picture it is neither drawn nor kept.
  dialog.layerList()->item(1)->setCheckState(Qt::Unchecked);
  dialog.Radio(sq5::kPltNeedleNo)->click();
  dialog.OnOK();
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_EQ(dialog.choices().layers, std::vector<std::string>{"CUT"});
  EXPECT_EQ(dialog.choices().imageLayers, std::vector<std::string>{"CUT"});
  static_cast<QPushButton*>(dialog.Control(sq5::kDxfImageClearAll))->click();
  for (int i = 0; i < images->count(); ++i) EXPECT_EQ(images->item(i)->checkState(), Qt::Unchecked);
}

// The picture is painted on its rectangle, the right way up.
TEST_F(DxfInputDlgTest, PictureIsPaintedUnderThePattern) {
  sq5::DxfDrawing d;
  sq5::DxfShape top;
  top.points = {{0, 100}, {100, 100}};
  top.layer = "PIC";
  d.shapes = {top};
  sq5::ImageLayerState picture;
  int message = 0;
  ASSERT_EQ(sq5::CreateImageLayerBitmap(d, {"PIC"}, {100, 100}, {0, 0}, 1, 100, &picture, &message), 1);
  sq5::g_ImageLayer = picture;
  const double zoom = g_Zoom;
  g_Zoom = 1;
  QImage canvas(200, 200, QImage::Format_RGB32);
  canvas.fill(Qt::gray);
  {
    // View units with y up, the data's (0, 0) at canvas (50, 150).
    QPainter painter(&canvas);
    painter.setTransform(QTransform(1, 0, 0, -1, 50, 150));
    sq5::PaintImageLayer(painter);
  }
  g_Zoom = zoom;
  sq5::ReleaseImageLayer();
  // The line at y = 100 is near the top of the picture; white around it.
  EXPECT_EQ(QColor(canvas.pixel(100, 50)), QColor(Qt::black));
  EXPECT_EQ(QColor(canvas.pixel(100, 148)), QColor(Qt::white));
  EXPECT_EQ(QColor(canvas.pixel(20, 20)), QColor(Qt::gray));
}

// The dialog fits a screen 768 pixels high, title bar and task bar
// included (it was 913 pixels high, its buttons below the screen).
TEST_F(DxfInputDlgTest, FitsAScreenOf768Pixels) {
  CThumbnailDlg dialog(nullptr, drawing_, limits_);
  dialog.show();
  EXPECT_LE(dialog.sizeHint().height(), 680);
  EXPECT_LE(dialog.sizeHint().width(), 1300);
}

}  // namespace
