// The rotate command in the running main frame (offscreen): the command
// opens the rotation dialog through the edit commands, its preview turns the
// pattern tentatively from the opening pattern, and OK turns it finally.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <string>

#include "app/command_ids.h"
#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/document_dump.h"
#include "dialogs/ui/transform_dlgs.h"
#include "tests/view_ui/frame_fixture.h"
#include "view/tool_table.h"
#include "view/view_globals.h"
#include "view/zoom.h"

namespace cmd = sq5::cmd;

namespace rotation_frame_test {
namespace {

constexpr const char* kPattern = SQ5_SOURCE_DIR "/tests/fixtures/documents/golden_v6.sqd";

// The element lists of the edited pattern (the header holds counters).
std::string Elements() {
  const std::string dump = sq5::DumpDocument(*g_Layer1Doc);
  return dump.substr(dump.find("\nshapes "));
}

class RotationFrameTest : public sq5_test::FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    sq5::ResetToolTable();
    MakeFrame();
    sq5::RememberStartupFile(kPattern, folder.string());
    frame->OnCommand(cmd::kFileOpen);
  }
  void TearDown() override {
    sq5::ResetToolTable();
    FrameFixture::TearDown();
  }
  // The rotate command with the whole pattern about the origin; the
  // dialog's angle set to `angle`.
  SPN_DLG* OpenRotation(const char* angle) {
    g_TransformRange = 0;
    g_RotateReference = 1;
    frame->OnCommand(cmd::kRotate);
    SPN_DLG* dialog = OpenRotationDialog();
    if (dialog == nullptr) return nullptr;
    dialog->Radio(382)->setChecked(true);  // reference: none
    dialog->Radio(384)->setChecked(true);  // range: whole pattern
    dialog->findChild<QLineEdit*>(QStringLiteral("ctl400"))->setText(QString::fromLatin1(angle));
    return dialog;
  }
};

TEST_F(RotationFrameTest, ATentativeThenAFinalRotationEqualsOneFinalRotation) {
  const std::string original = Elements();
  SPN_DLG* dialog = OpenRotation("30");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(g_ToolState, 11);
  dialog->OnOK();
  QApplication::processEvents();
  EXPECT_EQ(g_ToolState, 0);
  const std::string once = Elements();
  EXPECT_NE(once, original);

  frame->OnCommand(cmd::kEditUndo);
  EXPECT_EQ(Elements(), original);

  dialog = OpenRotation("75");
  ASSERT_NE(dialog, nullptr);
  dialog->findChild<QCheckBox*>(QStringLiteral("ctl539"))->click();  // tentative turn
  QApplication::processEvents();
  EXPECT_NE(Elements(), original);
  dialog->findChild<QLineEdit*>(QStringLiteral("ctl400"))->setText(QStringLiteral("30"));
  dialog->OnOK();
  QApplication::processEvents();
  EXPECT_EQ(g_ToolState, 0);
  EXPECT_EQ(Elements(), once);
  // The final turn is one undo step back to the original pattern.
  frame->OnCommand(cmd::kEditUndo);
  EXPECT_EQ(Elements(), original);
}

// The menus and toolbars stay locked while the dialog shows a tentative
// turn: no other transform, delete or cut can start on the turned pattern.
TEST_F(RotationFrameTest, ATentativeTurnKeepsTheCommandsLocked) {
  SPN_DLG* dialog = OpenRotation("30");
  ASSERT_NE(dialog, nullptr);
  const int locked[] = {cmd::kScale, cmd::kMirror, cmd::kTranslate, cmd::kDelete,
                        cmd::kEditCut, cmd::kFileSave, cmd::kPointerNext};
  for (int id : locked) EXPECT_FALSE(frame->action(id)->isEnabled()) << id;
  dialog->findChild<QCheckBox*>(QStringLiteral("ctl539"))->click();  // tentative turn
  QApplication::processEvents();
  for (int id : locked) EXPECT_FALSE(frame->action(id)->isEnabled()) << id;
  dialog->OnCancel();
  QApplication::processEvents();
  for (int id : locked) EXPECT_TRUE(frame->action(id)->isEnabled()) << id;
}

// While the rotation dialog is open (its tentative turn in force) a click
// in the view is no reference point: nothing is asked, nothing turns.
TEST_F(RotationFrameTest, AClickWhileTheRotationDialogIsOpenIsNoReferencePoint) {
  const std::string original = Elements();
  SPN_DLG* dialog = OpenRotation("30");
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(g_ToolState, 11);
  dialog->findChild<QCheckBox*>(QStringLiteral("ctl539"))->click();  // tentative turn
  QApplication::processEvents();
  const std::string tentative = Elements();
  sq5::g_AreaSelection.refPointCount = 0;
  boxes.clear();
  int px = 0, py = 0;
  sq5::ModelToDevice(500, 500, &px, &py);
  QWidget* viewport = frame->view()->viewport();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, QPointF(px, py), viewport->mapToGlobal(QPointF(px, py)),
                      Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
  }
  EXPECT_EQ(sq5::g_AreaSelection.refPointCount, 0);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(g_ToolState, 11);
  EXPECT_EQ(Elements(), tentative);
  dialog->OnOK();
  QApplication::processEvents();
  EXPECT_EQ(g_ToolState, 0);
  EXPECT_NE(Elements(), original);
}

// The cancel function while the dialog shows a tentative turn ends it as
// the dialog's Cancel does: the pattern as it was, the dialog closed, the
// commands free again, and the rotate command opens a new dialog.
TEST_F(RotationFrameTest, TheCancelFunctionTakesTheTentativeTurnBack) {
  const std::string original = Elements();
  SPN_DLG* dialog = OpenRotation("30");
  ASSERT_NE(dialog, nullptr);
  dialog->findChild<QCheckBox*>(QStringLiteral("ctl539"))->click();  // tentative turn
  QApplication::processEvents();
  ASSERT_NE(Elements(), original);
  frame->OnCommand(cmd::kCancelFunction);
  QApplication::processEvents();
  EXPECT_EQ(OpenRotationDialog(), nullptr);
  EXPECT_EQ(g_ToolState, 0);
  EXPECT_EQ(Elements(), original);
  EXPECT_TRUE(frame->action(cmd::kScale)->isEnabled());
  SPN_DLG* again = OpenRotation("10");
  ASSERT_NE(again, nullptr);
  again->OnCancel();
  QApplication::processEvents();
}

}  // namespace

}  // namespace rotation_frame_test
