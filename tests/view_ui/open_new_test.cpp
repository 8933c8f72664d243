// New and Open as the program runs them: the real start-up phase, the real
// launcher and new-pattern dialog, the view's open command. What the user
// sees afterwards: the model's resolution in the pointer position, the view
// at Initial display, the bar fields filled, the title in every language,
// the data commands greyed while there is no pattern.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/model_table.h"
#include "app/settings.h"
#include "app/startup.h"
#include "platform/code_page.h"
#include "shell/main_frame.h"
#include "dialogs/ui/sinki_dlg.h"
#include "tests/view_ui/frame_fixture.h"
#include "view/command_router.h"
#include "view/tool_host.h"
#include "view/ui/vrd42k_view.h"
#include "view/view_globals.h"
#include "view/zoom.h"

namespace open_new_test {
namespace {

// UXM-2516 at 0.1 mm, edit area 250 x 160 mm; pitch 3 mm, grid 1 mm; the
// data lie from (0, 0) to (1200, 800).
const std::string kPattern = SQ5_SOURCE_DIR "/tests/fixtures/drawing/stitches.sqd";

class OpenNewTest : public sq5_test::FrameTestBase {
 protected:
  OpenNewTest() : FrameTestBase("sq5_open_new_") {}

  void TearDown() override {
    watch.stop();
    FrameTestBase::TearDown();
  }

  static int ModelIndex(const char* name) {
    for (int i = 0; i < g_ModelCount; ++i)
      if (std::strcmp(g_ModelTable[i].modelName, name) == 0) return i;
    return -1;
  }

  // Answers the launcher with New and the new-pattern dialog with `model`,
  // as a user would.
  void AnswerNewWith(const char* model) {
    QObject::connect(&watch, &QTimer::timeout, [this, model] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr) return;
      if (modal->objectName() == "BUTTON_DLG") {
        // Clicked from the event loop: the dialog it opens runs a loop of
        // its own, in which this timer must fire again.
        QMetaObject::invokeMethod(modal->findChild<QAbstractButton*>("button394"), "click",
                                  Qt::QueuedConnection);
      } else if (auto* dialog = qobject_cast<SINKI_DLG*>(modal)) {
        const int index = ModelIndex(model);
        auto* kinds = dialog->findChild<QComboBox*>("ctl414");
        kinds->setCurrentIndex(
            kinds->findText(QString::fromStdString(sq5::Cp932ToUtf8(g_ModelTable[index].kindName))));
        auto* models = dialog->findChild<QComboBox*>("ctl417");
        models->setCurrentIndex(models->findData(index));
        dialog->OnOK();
      }
    });
    watch.start(10);
  }

  // The real start: the file named on the command line, or the launcher.
  void Start(const std::string& file = {}) {
    if (!file.empty()) sq5::RememberStartupFile(file, folder.string());
    CreateFrame();
    ASSERT_TRUE(RunStartupRounds(400));
    QApplication::processEvents();
  }

  QString Field(int id) const { return frame->barField(id)->text(); }
  bool Enabled(int command) const { return frame->action(command)->isEnabled(); }

  // The pointer moved onto the view at the device point of model (x, y).
  void MovePointerTo(int x, int y) {
    int px = 0, py = 0;
    sq5::ModelToDevice(x, y, &px, &py);
    QWidget* viewport = frame->view()->viewport();
    QMouseEvent move(QEvent::MouseMove, QPointF(px, py), viewport->mapToGlobal(QPointF(px, py)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
  }

  // The zoom that fits extents of the given size into the client area.
  double FitZoom(double width, double height) const {
    const QWidget* viewport = frame->view()->viewport();
    return std::min(viewport->width() / width, viewport->height() / height);
  }

  void WheelIn(int steps) {
    QWidget* viewport = frame->view()->viewport();
    const QPointF at(viewport->width() / 3, viewport->height() / 3);
    for (int i = 0; i < steps; ++i) {
      QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(viewport, &wheel);
    }
    QApplication::processEvents();
  }

  // Initial display: the canvas is the client area, nothing scrolled, no
  // scroll bar.
  void ExpectInitialDisplay(const char* when) {
    CVRD42KView* view = frame->view();
    EXPECT_EQ(g_CanvasWidth, view->viewport()->width()) << when;
    EXPECT_EQ(g_CanvasHeight, view->viewport()->height()) << when;
    EXPECT_EQ(g_ScrollPosX, 0) << when;
    EXPECT_EQ(g_ScrollPosY, 0) << when;
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible()) << when;
    EXPECT_FALSE(view->verticalScrollBar()->isVisible()) << when;
  }

  QTimer watch;
};

class OpenInEveryLanguageTest : public OpenNewTest,
                                public ::testing::WithParamInterface<const char*> {};

// A pattern named on the command line: its settings reach the editor, the
// view fits it, the pointer position reads true and the title shows the
// model table's kind name whatever the language of the bundle.
TEST_P(OpenInEveryLanguageTest, ACommandLinePatternShowsItsSettingsFittedAndTitled) {
  LoadBundle(GetParam());
  Start(kPattern);
  EXPECT_EQ(g_Resolution, 100);
  EXPECT_EQ(g_PitchNormal, 3000);
  EXPECT_EQ(g_GridPitch, 1000);
  EXPECT_EQ(std::string(g_ModelTable[g_ModelIndex].modelName), "UXM-2516");

  EXPECT_EQ(Field(614), "3.000");
  EXPECT_EQ(Field(617), "2800");
  EXPECT_EQ(Field(sq5::kBarFieldGridPitch), "1.000");
  EXPECT_EQ(Field(492).trimmed(), "11");

  // The edit area with its 2 mm margins, in 0.1 mm units: 2540 x 1640.
  ExpectInitialDisplay("after the open");
  EXPECT_NEAR(g_Zoom, FitZoom(2540, 1640), 1e-9);
  int left = 0, top = 0, right = 0, bottom = 0;
  sq5::ModelToDevice(0, 800, &left, &top);
  sq5::ModelToDevice(1200, 0, &right, &bottom);
  EXPECT_NEAR(right - left, 1200 * FitZoom(2540, 1640), 2);
  EXPECT_NEAR(bottom - top, 800 * FitZoom(2540, 1640), 2);

  // Within a device pixel (at least 0.2 mm).
  MovePointerTo(600, 400);
  const double pixel = std::max(0.2, 0.1 / FitZoom(2540, 1640)) + 1e-9;
  EXPECT_NEAR(Field(529).toDouble(), 60.0, pixel);
  EXPECT_NEAR(Field(535).toDouble(), 40.0, pixel);

  const QString title = frame->windowTitle();
  EXPECT_TRUE(title.contains(QStringLiteral("stitches.sqd"))) << title.toStdString();
  EXPECT_TRUE(title.contains(QString::fromUtf8("\xe6\xa8\x99\xe6\xba\x96"))) << title.toStdString();
  EXPECT_TRUE(title.contains(QStringLiteral("UXM-2516"))) << title.toStdString();
  EXPECT_FALSE(title.contains(QChar(0xFFFD))) << title.toStdString();

  // A pattern with data: the data commands work, undo has nothing yet.
  EXPECT_TRUE(Enabled(57635));
  EXPECT_TRUE(Enabled(57634));
  EXPECT_FALSE(Enabled(57643));
  EXPECT_FALSE(Enabled(57644));

  // The bar names the tool chosen in the bundle's language (the Japanese
  // name showed as CP932 bytes read as UTF-8).
  const std::map<std::string, const char*> polyline = {
      {"JPN", "\xe6\x8a\x98\xe3\x82\x8c\xe7\xb7\x9a\xe5\x85\xa5\xe5\x8a\x9b"},
      {"ENG", "Polyline input"},
      {"CHI", "\xe6\x8a\x98\xe7\xba\xbf\xe8\xbe\x93\xe5\x85\xa5"}};
  frame->OnCommand(1154);
  EXPECT_EQ(Field(sq5::kBarFieldModeName), QString::fromUtf8(polyline.at(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Languages, OpenInEveryLanguageTest,
                         ::testing::Values("JPN", "ENG", "CHI"));

// New from the launcher with a 0.05 mm model: the model's values, the bar
// filled, the edit area fitted, and no data command to use yet.
TEST_F(OpenNewTest, NewFromTheLauncherAppliesTheChosenModel) {
  LoadModelMaster();
  AnswerNewWith("QJ-0502");
  Start();
  watch.stop();
  EXPECT_EQ(g_NewPattern, 1);
  EXPECT_EQ(g_Resolution, 50);
  EXPECT_EQ(Field(614), "2.000");
  EXPECT_EQ(Field(617), "3000");
  EXPECT_EQ(Field(sq5::kBarFieldGridPitch), "0.500");
  EXPECT_EQ(Field(492).trimmed(), "0");

  // Edit area 50 x 20 mm with 2 mm margins, in 0.05 mm units: 1080 x 480.
  ExpectInitialDisplay("after New");
  EXPECT_NEAR(g_Zoom, FitZoom(1080, 480), 1e-9);
  MovePointerTo(-300, 100);
  EXPECT_NEAR(Field(529).toDouble(), -15.0, 0.1);
  EXPECT_NEAR(Field(535).toDouble(), 5.0, 0.1);

  for (int command : {57643, 57644, 57635, 57634, 57637, 1133, 57603})
    EXPECT_FALSE(Enabled(command)) << command;
  EXPECT_TRUE(Enabled(57600));
  EXPECT_TRUE(Enabled(57601));
}

// Zoomed in, a second New and the open of another file both start again at
// Initial display, without scroll bars.
TEST_F(OpenNewTest, ASecondNewAndAnotherOpenStartAtInitialDisplay) {
  LoadModelMaster();
  AnswerNewWith("UXM-2516");
  Start(kPattern);
  WheelIn(4);
  ASSERT_GT(g_CanvasWidth, frame->view()->viewport()->width());
  ASSERT_TRUE(frame->view()->horizontalScrollBar()->isVisible());

  sq5::RouteViewCommand(57600);
  QApplication::processEvents();
  EXPECT_EQ(g_NewPattern, 1);
  EXPECT_EQ(g_Resolution, 100);
  ExpectInitialDisplay("after the second New");

  WheelIn(4);
  ASSERT_TRUE(frame->view()->horizontalScrollBar()->isVisible());
  sq5::RememberStartupFile(kPattern, folder.string());
  sq5::RouteViewCommand(57601);
  QApplication::processEvents();
  EXPECT_EQ(g_NewPattern, 0);
  ExpectInitialDisplay("after opening again");
  EXPECT_NEAR(g_Zoom, FitZoom(2540, 1640), 1e-9);

  // A file that recorded the canvas and scroll position of a larger window.
  const std::string recorded = SQ5_SOURCE_DIR "/tests/fixtures/documents/golden_v6.sqd";
  sq5::RememberStartupFile(recorded, folder.string());
  sq5::RouteViewCommand(57601);
  QApplication::processEvents();
  EXPECT_STREQ(g_DataFilePath, recorded.c_str());
  ExpectInitialDisplay("after opening a file with a recorded canvas");
}

// A file whose header names no model of the model table and holds no
// resolution (not written by the editor) is refused with message 141 and
// the pattern being edited stays; a file that is not there is named in the
// message.
TEST_F(OpenNewTest, AHeaderWithoutResolutionAndAMissingFile) {
  LoadModelMaster();
  AnswerNewWith("UXM-2516");
  Start();
  watch.stop();
  const std::string bare = (folder / "bare.sqd").string();
  {
    CVRD42KDoc doc;
    ASSERT_EQ(doc.OnOpenDocument(kPattern.c_str()), 1);
    doc.ResetHeader();
    ASSERT_EQ(doc.header.resolution, 0);
    ASSERT_EQ(doc.OnSaveDocument(bare.c_str()), 1) << doc.LastFailure();
  }
  const std::string before = g_DataFilePath;
  boxes.clear();
  sq5::RememberStartupFile(bare, folder.string());
  // Refused: the open dialog follows, as after a file chosen in it.
  EXPECT_EQ(CancellingFileDialogs([] { sq5::RouteViewCommand(57601); }), 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(GetMessageText(141)), std::string::npos) << boxes[0];
  EXPECT_EQ(g_DataFilePath, before);
  EXPECT_EQ(g_Resolution, 100);
  EXPECT_GT(g_Zoom, 0.0);
  EXPECT_EQ(Field(sq5::kBarFieldGridPitch), "1.000");

  boxes.clear();
  const std::string gone = (folder / "gone.sqd").string();
  sq5::RememberStartupFile(gone, folder.string());
  EXPECT_EQ(CancellingFileDialogs([] { sq5::RouteViewCommand(57601); }), 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(gone), std::string::npos) << boxes[0];
  EXPECT_EQ(g_DataFilePath, before);
}

}  // namespace

}  // namespace open_new_test
