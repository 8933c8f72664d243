// The sewing-order window on the offscreen platform: its list, a drag with
// the mouse that moves an element with its back-tacks, and its end.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

#include "dialogs/ui/sewing_order_dlg.h"
#include "editing/sewing_order.h"
#include "tests/editing/editing_fixture.h"
#include "view/tool_table.h"

namespace {

QApplication* OrderApp() {
  static int argc = 1;
  static char name[] = "dialogs_ui_tests";
  static char* argv[] = {name, nullptr};
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
  static QApplication* app = new QApplication(argc, argv);
  return app;
}

class SewingOrderWindowTest : public sq5_test::EditingFixture {
 protected:
  void SetUp() override {
    OrderApp();
    EditingFixture::SetUp();
  }
  std::vector<CSewing*> Order() const {
    std::vector<CSewing*> out;
    for (CSewing* e : doc.sewingList) out.push_back(e);
    return out;
  }
  static void Mouse(QWidget* target, QEvent::Type type, QPoint p) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(p), QPointF(target->mapToGlobal(p)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }
  static void Drag(QListWidget* list, int from, int to) {
    QWidget* viewport = list->viewport();
    const QPoint a = list->visualItemRect(list->item(from)).center();
    const QPoint b = list->visualItemRect(list->item(to)).center();
    Mouse(viewport, QEvent::MouseButtonPress, a);
    Mouse(viewport, QEvent::MouseMove, b);
    Mouse(viewport, QEvent::MouseButtonRelease, b);
  }
};

TEST_F(SewingOrderWindowTest, ADragMovesTheElementWithItsBackTacksInOneUndoStep) {
  CSewing* a = AppendSewing(doc, {{0, 0}, {100, 0}});
  CSewing* feed = AppendSewing(doc, {{100, 0}, {150, 0}}, kSewFeed);
  CSewing* start = AppendSewing(doc, {{150, 0}, {160, 0}}, kSewBackTack);
  CSewing* owner = AppendSewing(doc, {{160, 0}, {250, 0}});
  CSewing* end = AppendSewing(doc, {{250, 0}, {240, 0}}, kSewBackTack);
  CSewing* c = AppendSewing(doc, {{300, 0}, {400, 0}});
  start->baseElement = end->baseElement = owner;
  start->backTackFlags = 1;
  end->backTackFlags = 2;
  owner->backTackFlags = 3;

  sq5::CSewingOrderDlg window(nullptr);
  window.resize(200, 900);
  window.Open();
  QApplication::processEvents();
  EXPECT_EQ(g_ToolState, 23);
  QListWidget* list = window.list();
  // Back-tacks have no item.
  ASSERT_EQ(list->count(), 4);
  EXPECT_EQ(list->item(3)->text(), QStringLiteral("4"));
  const int steps = Counters()[sq5::kUndoSteps];

  // A feed is not dragged; a drop on itself does nothing.
  Drag(list, 1, 3);
  Drag(list, 2, 2);
  EXPECT_EQ(Order(), (std::vector<CSewing*>{a, feed, start, owner, end, c}));
  EXPECT_EQ(Counters()[sq5::kUndoSteps], steps);

  // The element of item 2 dropped on item 0 goes to the start with both
  // back-tacks; the jumps at the three joints follow.
  Drag(list, 2, 0);
  const std::vector<CSewing*> order = Order();
  ASSERT_EQ(order.size(), 6u);
  EXPECT_EQ((std::vector<CSewing*>(order.begin(), order.begin() + 3)),
            (std::vector<CSewing*>{start, owner, end}));
  EXPECT_EQ(order[3], a);
  EXPECT_EQ(start->steps[0], (IntPoint{150, 0}));
  EXPECT_EQ(a->steps[0], (IntPoint{0 - 240, 0}));
  EXPECT_EQ(Counters()[sq5::kUndoSteps], steps + 1);
  // The list follows, the moved element's item selected.
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_EQ(g_CurSewingPos, doc.sewingList.Find(owner));

  // Dropped downwards it goes behind the element of the item dropped on.
  Drag(list, 0, 3);
  EXPECT_EQ(Order().back(), end);
  EXPECT_EQ(Order()[Order().size() - 3], start);

  window.findChild<QPushButton*>(QStringLiteral("ctl2"))->click();
  EXPECT_EQ(g_ToolState, 0);
  EXPECT_FALSE(window.isVisible());
}


// A drag held at the bottom edge of a list that shows only a few items
// scrolls it item by item (the 500 ms timer), so an element can be dropped
// on an item that was out of sight; the insertion mark's timer redraws
// only when the item under the cursor changed. Both timers end with the
// drop.
TEST_F(SewingOrderWindowTest, ADragHeldAtTheEdgeScrollsToItemsOutOfSight) {
  std::vector<CSewing*> elements;
  for (int i = 0; i < 12; ++i) elements.push_back(AppendSewing(doc, {{i * 100, 0}, {i * 100 + 50, 0}}));

  sq5::CSewingOrderDlg window(nullptr);
  window.resize(220, 330);
  window.Open();
  QApplication::processEvents();
  sq5::CSewingOrderList* list = window.list();
  ASSERT_EQ(list->count(), 12);
  QWidget* viewport = list->viewport();
  const QRect area = viewport->rect();
  ASSERT_FALSE(area.contains(list->visualItemRect(list->item(11)).center()));

  const QPoint from = list->visualItemRect(list->item(1)).center();
  Mouse(viewport, QEvent::MouseButtonPress, from);
  ASSERT_TRUE(list->dragging());
  EXPECT_TRUE(list->timersRunning());
  const QPoint edge(area.center().x(), area.bottom() - 2);
  Mouse(viewport, QEvent::MouseMove, edge);
  // Each tick brings the next item into view, up to the last one.
  for (int tick = 0; tick < 20 && !area.contains(list->visualItemRect(list->item(11)).center()); ++tick)
    list->OnScrollTimer();
  ASSERT_TRUE(area.contains(list->visualItemRect(list->item(11)).center()));
  list->OnMarkTimer();
  // Dropped on the last item: the element goes behind it, to the end.
  const QPoint last = list->visualItemRect(list->item(11)).center();
  Mouse(viewport, QEvent::MouseMove, last);
  Mouse(viewport, QEvent::MouseButtonRelease, last);
  EXPECT_FALSE(list->dragging());
  EXPECT_FALSE(list->timersRunning());
  EXPECT_EQ(Order().back(), elements[1]);
  EXPECT_EQ(Order().size(), 12u);

  // Held at the top edge it scrolls back up, one item a tick.
  list->scrollToBottom();
  QApplication::processEvents();
  const QPoint pressAt = list->visualItemRect(list->item(10)).center();
  Mouse(viewport, QEvent::MouseButtonPress, pressAt);
  ASSERT_TRUE(list->dragging());
  Mouse(viewport, QEvent::MouseMove, QPoint(area.center().x(), area.top() + 2));
  for (int tick = 0; tick < 20 && !area.contains(list->visualItemRect(list->item(0)).center()); ++tick)
    list->OnScrollTimer();
  EXPECT_TRUE(area.contains(list->visualItemRect(list->item(0)).center()));
  Mouse(viewport, QEvent::MouseButtonRelease, QPoint(area.right() + 50, area.top() + 2));
  EXPECT_FALSE(list->timersRunning());
  window.Close();
}

}  // namespace
