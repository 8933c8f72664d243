// The keyboard coordinate window and the add/move dialog in the real main
// frame: offscreen key events type points that reach the real tools; add,
// delete, correct, relative mode, paging and the refusal at 512 points.
#include <QPointer>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/command_ids.h"
#include "app/current_setting_block.h"
#include "editing/editing_state.h"
#include "input/keyboard_input.h"
#include "input/ui/input_aids.h"
#include "input/ui/keyboard_move_dialog.h"
#include "input/ui/keyboard_window.h"
#include "tests/view_ui/frame_fixture.h"
#include "view/command_router.h"
#include "view/tool.h"
#include "view/paint_state.h"
#include "view/tool_table.h"
#include "view/view_globals.h"

namespace {

namespace cmd = sq5::cmd;

class KeyboardWindowTest : public sq5_test::FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    MakeFrame();
    g_ShowConfirmWindow = 0;
  }
  void TearDown() override {
    if (CKeybord_DLG* w = KeyboardWindow()) delete w;
    delete g_KeyboardMoveDialog;
    sq5::ResetToolTable();
    FrameFixture::TearDown();
  }
  CKeybord_DLG* Open() {
    frame->action(cmd::kKeyboardInput)->trigger();
    CKeybord_DLG* w = KeyboardWindow();
    EXPECT_NE(w, nullptr);
    return w;
  }
  static void Press(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
  }
  // Types into an edit as the user would (text, then Enter).
  static void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    edit->del();
    for (QChar c : text) {
      QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(edit, &key);
    }
    Press(edit, Qt::Key_Return);
  }
  // Page row of the "*" row.
  int StarRow(CKeybord_DLG* w) {
    for (int r = 0; r < sq5::kPageRows; ++r)
      if (w->RowBox(r)->text() == QStringLiteral("*")) return r;
    return -1;
  }
  void TypePoint(CKeybord_DLG* w, const char* x, const char* y) {
    const int r = StarRow(w);
    ASSERT_GE(r, 0);
    Type(w->RowX(r), QString::fromLatin1(x));
    Type(w->RowY(r), QString::fromLatin1(y));
  }
  std::vector<IntPoint> Points() const {
    std::vector<IntPoint> out;
    for (int i = 1; i <= g_InputPointCount; ++i) out.push_back(sq5::g_InputPoints[i]);
    return out;
  }
  std::vector<QString> Boxes(CKeybord_DLG* w) {
    std::vector<QString> out;
    for (int r = 0; r < sq5::kPageRows; ++r) out.push_back(w->RowBox(r)->text());
    return out;
  }
  QString Total(CKeybord_DLG* w) {
    return w->findChild<QLabel*>(QStringLiteral("ctl870"))->text();
  }
  QPushButton* Button(CKeybord_DLG* w, int id) {
    return w->findChild<QPushButton*>(QStringLiteral("ctl%1").arg(id));
  }
};

bool Same(const std::vector<IntPoint>& a, const std::vector<IntPoint>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}

TEST_F(KeyboardWindowTest, TypedPolylinePointsReachTheToolAndOkFinishesTheShape) {
  frame->action(cmd::kPolyline)->trigger();
  CKeybord_DLG* w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Boxes(w)[0], QStringLiteral("*"));
  TypePoint(w, "10", "5");
  TypePoint(w, "20", "5");
  // Relative: 2.5 mm on from the previous point.
  w->findChild<QRadioButton*>(QStringLiteral("ctl835"))->click();
  EXPECT_EQ(sq5::g_KeyboardCoordMode, 1);
  TypePoint(w, "2.5", "-1");
  EXPECT_TRUE(Same(Points(), {{100, 50}, {200, 50}, {225, 40}}));
  // The rows show the points, the last one relative to the one before.
  EXPECT_EQ(w->RowX(2)->text(), QStringLiteral("2.500"));
  EXPECT_EQ(w->RowY(2)->text(), QStringLiteral("-1.000"));
  EXPECT_EQ(Total(w), QStringLiteral("4"));
  const int shapes = g_EditDoc->shapeList.GetCount();
  Button(w, 1)->click();
  EXPECT_EQ(g_EditDoc->shapeList.GetCount(), shapes + 1);
  EXPECT_EQ(g_InputPointCount, 0);
}

TEST_F(KeyboardWindowTest, InvalidTextIsRefusedWithItsMessage) {
  frame->action(cmd::kPolyline)->trigger();
  CKeybord_DLG* w = Open();
  ASSERT_NE(w, nullptr);
  struct Case {
    const char* text;
    int message;
  } cases[] = {{"12.3456", 420}, {"1e3", 235}, {"300000", 233}};
  for (const Case& c : cases) {
    boxes.clear();
    Type(w->RowX(0), QString::fromLatin1(c.text));
    ASSERT_EQ(boxes.size(), 1u) << c.text;
    EXPECT_EQ(boxes[0], GetMessageText(c.message)) << c.text;
  }
  EXPECT_EQ(g_InputPointCount, 0);
  // Off the 0.1 mm grid: confirmation 108; Cancel keeps the text.
  boxes.clear();
  answers = {sq5::kIdCancel};
  Type(w->RowX(0), QStringLiteral("-0.05"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(w->RowX(0)->text(), QStringLiteral("-0.05"));
  answers = {sq5::kIdOk};
  Type(w->RowX(0), QStringLiteral("-0.05"));
  EXPECT_EQ(w->RowX(0)->text(), QStringLiteral("-0.100"));
}

// Close and the window's own close both take the window away (a Close
// that came back to itself through reject() used to leave it open).
TEST_F(KeyboardWindowTest, CloseTakesTheWindowAway) {
  frame->action(cmd::kPolyline)->trigger();
  for (const bool button : {true, false}) {
    CKeybord_DLG* w = Open();
    ASSERT_NE(w, nullptr);
    w->show();
    QPointer<CKeybord_DLG> window(w);
    if (button) Button(w, 2)->click();
    else w->close();
    EXPECT_TRUE(window.isNull() || !window->isVisible()) << button;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()) << button;
    EXPECT_EQ(KeyboardWindow(), nullptr);
  }
}

TEST_F(KeyboardWindowTest, AddDeleteAndCorrectEditTheToolsPoints) {
  frame->action(cmd::kPolyline)->trigger();
  CKeybord_DLG* w = Open();
  ASSERT_NE(w, nullptr);
  for (const char* x : {"0", "10", "20", "30"}) TypePoint(w, x, "0");
  ASSERT_EQ(g_InputPointCount, 4);
  // Add after row 2 (B): a ">" row 3; the typed point goes between B and C.
  w->RowBox(1)->click();
  Button(w, CKeybord_DLG::kAdd)->click();
  EXPECT_EQ(Boxes(w)[2], QStringLiteral(">"));
  Type(w->RowX(2), QStringLiteral("15"));
  Type(w->RowY(2), QStringLiteral("5"));
  EXPECT_TRUE(Same(Points(), {{0, 0}, {100, 0}, {150, 50}, {200, 0}, {300, 0}}));
  EXPECT_FALSE(Button(w, CKeybord_DLG::kAdd)->isChecked());
  EXPECT_EQ(Boxes(w)[5], QStringLiteral("*"));
  // Delete row 1.
  w->RowBox(0)->click();
  Button(w, CKeybord_DLG::kDelete)->click();
  EXPECT_TRUE(Same(Points(), {{100, 0}, {150, 50}, {200, 0}, {300, 0}}));
  // Correct row 2 by typing over it.
  Type(w->RowX(1), QStringLiteral("16"));
  Type(w->RowY(1), QStringLiteral("6"));
  EXPECT_TRUE(Same(Points(), {{100, 0}, {160, 60}, {200, 0}, {300, 0}}));
  // Text typed into a row and left for another row is handed over first.
  QApplication::setActiveWindow(w);
  w->RowX(2)->setFocus();
  w->RowX(2)->selectAll();
  w->RowX(2)->del();
  for (QChar c : QStringLiteral("21")) {
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w->RowX(2), &key);
  }
  w->RowX(0)->setFocus();
  EXPECT_TRUE(Same(Points(), {{100, 0}, {160, 60}, {210, 0}, {300, 0}}));
  // Add on the last numbered row does not start add mode; BackSp removes
  // the tool's last point.
  w->RowBox(3)->click();
  Button(w, CKeybord_DLG::kAdd)->click();
  EXPECT_FALSE(Button(w, CKeybord_DLG::kAdd)->isChecked());
  Button(w, CKeybord_DLG::kBackSp)->click();
  EXPECT_TRUE(Same(Points(), {{100, 0}, {160, 60}, {210, 0}}));
}

// A row edit the tool cannot take now does not keep the focus: in add
// mode the numbered rows are read-only, and focusing one returns the focus
// to the ">" row being typed. Under a tool that takes no keyboard input
// no row takes it.
TEST_F(KeyboardWindowTest, ARowEditTheToolCannotTakeGivesTheFocusBack) {
  frame->action(cmd::kPolyline)->trigger();
  CKeybord_DLG* w = Open();
  ASSERT_NE(w, nullptr);
  for (const char* x : {"0", "10", "20", "30"}) TypePoint(w, x, "0");
  QApplication::setActiveWindow(w);
  w->RowBox(1)->click();
  Button(w, CKeybord_DLG::kAdd)->click();
  ASSERT_EQ(Boxes(w)[2], QStringLiteral(">"));
  ASSERT_EQ(QApplication::focusWidget(), w->RowX(2));
  w->RowX(4)->setFocus();
  EXPECT_EQ(QApplication::focusWidget(), w->RowX(2));
  // The new row itself still takes the typed point.
  Type(w->RowX(2), QStringLiteral("15"));
  Type(w->RowY(2), QStringLiteral("5"));
  EXPECT_TRUE(Same(Points(), {{0, 0}, {100, 0}, {150, 50}, {200, 0}, {300, 0}}));
}

// Cancelling the tool's input from the view (Esc) empties the window's
// list for the tool's next input.
TEST_F(KeyboardWindowTest, CancellingTheInputEmptiesTheRows) {
  frame->action(cmd::kPolyline)->trigger();
  CKeybord_DLG* w = Open();
  ASSERT_NE(w, nullptr);
  TypePoint(w, "0", "0");
  TypePoint(w, "10", "0");
  ASSERT_EQ(Boxes(w)[2], QStringLiteral("*"));
  CancelFunction(0);
  EXPECT_EQ(g_InputPointCount, 0);
  EXPECT_EQ(Boxes(w)[0], QStringLiteral("*"));
  EXPECT_EQ(Boxes(w)[1], QString());
}

TEST_F(KeyboardWindowTest, PagingShowsTenRows) {
  frame->action(cmd::kPolyline)->trigger();
  CKeybord_DLG* w = Open();
  ASSERT_NE(w, nullptr);
  for (int i = 0; i < 12; ++i) TypePoint(w, std::to_string(i).c_str(), "1");
  ASSERT_EQ(g_InputPointCount, 12);
  EXPECT_EQ(Total(w), QStringLiteral("13"));
  EXPECT_EQ(Boxes(w)[0], QStringLiteral("4"));
  EXPECT_EQ(Boxes(w)[9], QStringLiteral("*"));
  Button(w, 867)->click();
  EXPECT_EQ(Boxes(w)[0], QStringLiteral("1"));
  Button(w, 461)->click();
  EXPECT_EQ(Boxes(w)[0], QStringLiteral("2"));
  QLineEdit* page = w->findChild<QLineEdit*>(QStringLiteral("ctl869"));
  Type(page, QStringLiteral("99"));
  EXPECT_EQ(page->text(), QStringLiteral("13"));
  EXPECT_EQ(Boxes(w)[0], QStringLiteral("4"));
}

TEST_F(KeyboardWindowTest, InsertIntoFullTablesIsRefusedWithMessage92) {
  frame->action(cmd::kPolyline)->trigger();
  CKeybord_DLG* w = Open();
  ASSERT_NE(w, nullptr);
  TypePoint(w, "0", "0");
  sq5::ToolInput in = sq5::SharedToolInput();
  for (int i = 2; i <= sq5::kMaxInputPoints; ++i) {
    sq5::g_InputPoints[i] = {i * 10, 0};
    sq5::SetInputPointScreen(in, i, {i * 10, 0});
  }
  g_InputPointCount = sq5::kMaxInputPoints;
  w->FillKeyboardRowsFromSelection(0);
  Button(w, 867)->click();
  w->RowBox(1)->click();
  Button(w, CKeybord_DLG::kAdd)->click();
  ASSERT_EQ(Boxes(w)[2], QStringLiteral(">"));
  boxes.clear();
  Type(w->RowX(2), QStringLiteral("0.5"));
  Type(w->RowY(2), QStringLiteral("3"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], GetMessageText(92));
  EXPECT_EQ(g_InputPointCount, sq5::kMaxInputPoints);
  EXPECT_EQ(sq5::g_InputPoints[sq5::kMaxInputPoints].x, 5120);
}



TEST_F(KeyboardWindowTest, MoveSetRowsShowTheirMarksAndTakeATypedTarget) {
  for (const int sub : {46, 47}) {
    SCOPED_TRACE(sub);
    frame->action(cmd::kPointSewing)->trigger();
    // The button was left checked by the round before: pressed again.
    if (g_ToolState != 110) frame->action(cmd::kPointSewing)->trigger();
    CKeybord_DLG* w = Open();
    ASSERT_NE(w, nullptr);
    for (auto [x, y] : {std::pair{"0", "0"}, {"3", "3.5"}, {"6", "1.5"}, {"9", "3.5"}}) TypePoint(w, x, y);
    Button(w, 1)->click();
    ASSERT_EQ(g_CurElementKind, 2);
    const CSewing* e = g_EditDoc->sewingList.GetAt(g_CurSewingPos);
    ASSERT_EQ(e->needleCount, 4);
    sq5::SetToolState(120, sub);
    g_ToolStep = 2;
    w->ResetKeyboardRows(0);
    // Rows 2 and 3 picked: the selection (46), or the range from 2 to 3 (47).
    w->RowBox(1)->click();
    if (sub == 47) Button(w, 1)->click();  // the range start fixed
    w->RowBox(2)->click();
    Button(w, 1)->click();  // the selection fixed, or the range end
    ASSERT_EQ(g_ToolStep, 3);
    const sq5::KeyboardRowList& rows = w->rows();
    EXPECT_EQ(rows.current, 1);
    EXPECT_EQ(rows.rows[1].state, sq5::PosXY::kAnchor);
    EXPECT_EQ(rows.rows[2].state, sq5::PosXY::kNewOrMoveSet);
    EXPECT_EQ(rows.rows[0].state, sq5::PosXY::kPlain);
    // The set is shown checked; only the anchor's row may be typed in.
    EXPECT_TRUE(w->RowBox(1)->isChecked());
    EXPECT_TRUE(w->RowBox(2)->isChecked());
    EXPECT_FALSE(w->RowBox(0)->isChecked());
    EXPECT_FALSE(w->RowX(1)->isReadOnly());
    EXPECT_TRUE(w->RowX(2)->isReadOnly());
    // A target typed into the anchor's row moves the set by the offset.
    Type(w->RowX(1), QStringLiteral("4"));
    Type(w->RowY(1), QStringLiteral("3.5"));
    std::vector<IntPoint> points{e->startPoint};
    for (size_t i = 1; i < e->steps.size(); ++i)
      points.push_back({points.back().x + e->steps[i].x, points.back().y + e->steps[i].y});
    EXPECT_TRUE(Same(points, {{0, 0}, {40, 35}, {70, 15}, {90, 35}}));
    EXPECT_EQ(g_ToolStep, 2);
    // The next round makes an element of its own with a new window.
    delete w;
  }
}

TEST_F(KeyboardWindowTest, DeleteRowsAreCheckedAndEscDropsTheSelection) {
  frame->action(cmd::kPointSewing)->trigger();
  CKeybord_DLG* w = Open();
  ASSERT_NE(w, nullptr);
  for (auto [x, y] : {std::pair{"0", "0"}, {"3", "3.5"}, {"6", "1.5"}, {"9", "3.5"}}) TypePoint(w, x, y);
  Button(w, 1)->click();
  frame->action(cmd::kDeleteNeedlePoint)->trigger();
  // Points picked in the view are shown checked too.
  w->RowBox(2)->click();
  w->RowBox(3)->click();
  EXPECT_EQ(g_InputPointCount, 2);
  const sq5::KeyboardRowList& rows = w->rows();
  EXPECT_EQ(rows.current, 2);
  EXPECT_EQ(rows.rows[2].state, sq5::PosXY::kToDelete);
  EXPECT_EQ(rows.rows[3].state, sq5::PosXY::kToDelete);
  EXPECT_TRUE(w->RowBox(2)->isChecked());
  EXPECT_TRUE(w->RowBox(3)->isChecked());
  EXPECT_FALSE(w->RowBox(1)->isChecked());
  EXPECT_TRUE(w->RowX(2)->isReadOnly());
  Button(w, CKeybord_DLG::kEsc)->click();
  EXPECT_EQ(g_InputPointCount, 0);
  EXPECT_FALSE(w->RowBox(2)->isChecked());
}

// Under the easing-amount tool only the row "1" may be picked, and only
// while nothing is picked.
TEST_F(KeyboardWindowTest, EasingAmountTakesOnlyTheFirstRow) {
  frame->action(cmd::kPointSewing)->trigger();
  CKeybord_DLG* w = Open();
  ASSERT_NE(w, nullptr);
  for (auto [x, y] : {std::pair{"0", "0"}, {"3", "3.5"}, {"6", "1.5"}}) TypePoint(w, x, y);
  Button(w, 1)->click();
  // The easing-amount tool picking its needle point (its dialog is not
  // run here).
  sq5::SetToolState(50, 119);
  w->FillKeyboardRowsFromSelection(-1);
  g_ToolPickPending = 0;
  w->RowBox(1)->click();
  EXPECT_FALSE(w->RowBox(1)->isChecked());
  EXPECT_EQ(g_ToolPickPending, 0);
  w->RowBox(0)->click();
  EXPECT_TRUE(w->RowBox(0)->isChecked());
  EXPECT_EQ(g_ToolPickPending, 1);
  EXPECT_EQ(g_CurNeedleIndex, 0);
  // Once picked, even row "1" is not taken again.
  w->RowBox(0)->click();
  EXPECT_TRUE(w->RowBox(0)->isChecked());
}

}  // namespace
