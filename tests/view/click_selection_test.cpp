// Click selection: an element joins with its relatives and leaves with
// them, the last point of a feed, the tolerance of the box test, and the
// tool state of a sub-pattern placement.
#include <gtest/gtest.h>

#include <vector>

#include "scripted_host.h"
#include "app/document.h"
#include "app/editor_globals.h"
#include "view/click_selection.h"
#include "view/editing_services.h"
#include "view/input_dispatch.h"
#include "view/editor_context.h"
#include "view/view_globals.h"
#include "tests/support/scripted_providers.h"
#include "tests/support/reset_all_state.h"

namespace {

// Keeps the dotted rectangles the selection asks for.
class RectPainter final : public sq5::SelectionPainter {
 public:
  // Holds a reference to the caller's vector, so each rectangle drawn shows up at once in the
  // fixture's list, and that vector must outlive the painter.
  explicit RectPainter(std::vector<sq5::SelectionRect>& rects) : rects_(rects) {}
  void DrawElement(void*, CShape*, CPntShape*, CSewing*, int) override {}
  void DrawDottedRect(void*, const sq5::SelectionRect& r) override { rects_.push_back(r); }

 private:
  std::vector<sq5::SelectionRect>& rects_;
};

class ClickSelection : public ::testing::Test {
 protected:
  // Global state and providers are cleared first, then the editing services go in, and the
  // recording painter last, so each test starts from empty selection lists. Zoom 1.0 lets the
  // tests click with the same numbers they build elements from.
  void SetUp() override {
    sq5_test::ResetAllState();
    sq5_test::ResetProviders();
    sq5::InstallEditingServices();
    sq5::EmptySelectionLists();
    g_EditDoc = &doc;
    g_Zoom = 1.0;
    sq5::InstallProvider<sq5::SelectionPainter>(painter);
  }
  // The global lists hold raw pointers to elements and the painter is a fixture member, so both
  // are let go here, before the fixture's members are destroyed.
  void TearDown() override {
    sq5::EmptySelectionLists();
    sq5::ResetProvider<sq5::SelectionPainter>();
    g_EditDoc = nullptr;
    g_Zoom = 0.0;
    sq5_test::ResetProviders();
  }

  // A sewing element along x from start, points `gap` apart; display points
  // equal machine units at zoom 1.
  CSewing* AddSewing(uint8_t kind, IntPoint start, int needles, int gap = 20) {
    CSewing* s = NewSewing();
    s->kind = kind;
    s->needleCount = needles;
    s->startPoint = start;
    for (int i = 0; i < needles; ++i) {
      s->steps.push_back(i == 0 ? IntPoint{0, 0} : IntPoint{gap, 0});
      s->displayPoints.push_back({start.x + gap * i, start.y});
    }
    s->endPoint = s->displayPoints.back();
    s->minPoint = start;
    s->maxPoint = s->endPoint;
    doc.sewingList.AddTail(s);
    return s;
  }
  CShape* AddShapeUnder(CSewing* s) {
    CShape* shape = NewShape();
    shape->kind = kShapePolyline;
    shape->displayPoints = {{s->startPoint.x, s->startPoint.y + 100},
                            {s->endPoint.x, s->endPoint.y + 100}};
    // The first point is absolute and the second is a step from it, unlike the display points,
    // which are both absolute.
    shape->points = {shape->displayPoints[0], {s->endPoint.x - s->startPoint.x, 0}};
    shape->pointCount = 2;
    shape->minPoint = shape->displayPoints[0];
    shape->maxPoint = shape->displayPoints[1];
    shape->sewings.push_back(s);
    shape->sewingCount = 1;
    s->sourceShape = shape;
    doc.shapeList.AddTail(shape);
    return shape;
  }

  sq5::test::ScriptedHost host;
  CVRD42KDoc doc;
  std::vector<sq5::SelectionRect> rects;
  // Declared after the vector because members are built in order of declaration and this one binds
  // to it.
  RectPainter painter{rects};
};

TEST_F(ClickSelection, AShapeComesAndGoesWithItsSewing) {
  CSewing* s = AddSewing(kSewNormal, {0, 0}, 4);
  CShape* shape = AddShapeUnder(s);
  // The outline runs from (0, 100) to (60, 100), so x = 30 lies between its points, not on one.
  // The sewing at y = 0 is far from the click and can only join through its link.
  sq5::ToggleSelectionAt(nullptr, 30, 100);  // on the shape's outline
  ASSERT_EQ(g_SelectedShapes.GetCount(), 1);
  ASSERT_EQ(g_SelectedSewings.GetCount(), 1);
  EXPECT_EQ(g_SelectedShapes.GetHead(), shape);
  EXPECT_EQ(g_SelectedSewings.GetHead(), s);
  // The rectangle spans both elements: the shape gives the upper y of 100, the sewing the lower y
  // of 0.
  EXPECT_EQ(sq5::g_SelectionRect.upper.x, 60);
  EXPECT_EQ(sq5::g_SelectionRect.upper.y, 100);
  EXPECT_EQ(sq5::g_SelectionRect.lower.y, 0);
  EXPECT_EQ(sq5::HasSelection(), 1);

  sq5::ToggleSelectionAt(nullptr, 30, 100);
  EXPECT_TRUE(g_SelectedShapes.IsEmpty());
  EXPECT_TRUE(g_SelectedSewings.IsEmpty());
  EXPECT_EQ(sq5::HasSelection(), 0);

  sq5::ToggleSelectionAt(nullptr, 30, 100);  // again: both back
  EXPECT_EQ(g_SelectedShapes.GetCount(), 1);
  EXPECT_EQ(g_SelectedSewings.GetCount(), 1);
  // One rectangle for each of the three clicks in total, counting the one that emptied the
  // selection.
  EXPECT_EQ(rects.size(), 3u);
}

TEST_F(ClickSelection, ASewingBringsItsShapeAndOthersJoinTheRectangle) {
  CSewing* s = AddSewing(kSewNormal, {0, 0}, 4);
  AddShapeUnder(s);
  // Its points are x = 0, 20, 40 at y = -200, well away from the first pair, so it has no relative
  // to bring along.
  CSewing* other = AddSewing(kSewNormal, {0, -200}, 3);
  sq5::ToggleSelectionAt(nullptr, 40, 2);  // needle 3 of s, within 5 units
  EXPECT_EQ(g_SelectedSewings.GetCount(), 1);
  EXPECT_EQ(g_SelectedShapes.GetCount(), 1);
  sq5::ToggleSelectionAt(nullptr, 0, -200);
  EXPECT_EQ(g_SelectedSewings.GetTail(), other);
  EXPECT_EQ(sq5::g_SelectionRect.lower.y, -200);
  EXPECT_EQ(sq5::g_SelectionRect.upper.y, 100);
  // Removing s takes its shape along; the rectangle shrinks to `other`.
  sq5::ToggleSelectionAt(nullptr, 40, 0);
  EXPECT_EQ(g_SelectedSewings.GetCount(), 1);
  EXPECT_TRUE(g_SelectedShapes.IsEmpty());
  // With only the flat element left, the upper edge drops from 100 to -200, which shows the
  // rectangle is worked out again and not just grown.
  EXPECT_EQ(sq5::g_SelectionRect.upper.y, -200);
  sq5::ToggleSelectionAt(nullptr, 500, 500);  // nothing there: no change
  EXPECT_EQ(g_SelectedSewings.GetCount(), 1);
}

TEST_F(ClickSelection, TheLastPointOfAFeedSelectsItOnlyAtTheEnd) {
  CSewing* feed = AddSewing(kSewFeed, {0, 0}, 2, 100);
  AddSewing(kSewNormal, {300, 0}, 2);
  // The feed's points are (0, 0) and (100, 0). While another element follows in the list, its last
  // point does not pick it, but its first point does.
  sq5::ToggleSelectionAt(nullptr, 100, 0);  // the feed's last point
  EXPECT_TRUE(g_SelectedSewings.IsEmpty());
  sq5::ToggleSelectionAt(nullptr, 0, 0);
  EXPECT_EQ(g_SelectedSewings.GetHead(), feed);
  // The feed must leave the selection first, or the next click would toggle it out instead of in.
  sq5::EmptySelectionLists();
  delete doc.sewingList.RemoveTail();
  sq5::ToggleSelectionAt(nullptr, 100, 0);  // now the last element
  EXPECT_EQ(g_SelectedSewings.GetHead(), feed);
}

TEST_F(ClickSelection, ToleranceOfTheBoxTest) {
  // The values fit 5 divided by the zoom: 5 / 0.5 = 10 and 5 / 1 = 5. At zoom 10 the quotient is
  // 0.5 and the result is 1, not 0.
  EXPECT_EQ(sq5::ClickTolerance(10.0), 1);
  EXPECT_EQ(sq5::ClickTolerance(0.5), 10);
  EXPECT_EQ(sq5::ClickTolerance(1.0), 5);
}

TEST_F(ClickSelection, NoSelectionDuringASubPatternPlacement) {
  AddSewing(kSewNormal, {0, 0}, 2);
  sq5::ToggleSelectionAt(nullptr, 0, 0);
  ASSERT_EQ(sq5::HasSelection(), 1);
  // Nothing empties the lists here, so the answer changes through the tool state alone, and the
  // input interface must agree with the direct call.
  g_ToolState = 30;
  EXPECT_EQ(sq5::HasSelection(), 0);
  EXPECT_EQ(sq5::ViewInput().HasSelection(), 0);
}

TEST_F(ClickSelection, ShiftButtonUpInTheIdleStateToggles) {
  AddSewing(kSewNormal, {0, 0}, 2);
  // Set by hand because no key event is sent; the click then goes through the dispatcher instead
  // of calling the toggle directly.
  g_ShiftLatch = 1;
  sq5::DispatchButtonUp(nullptr, 0, 0, 0);
  EXPECT_EQ(g_SelectedSewings.GetCount(), 1);
  sq5::EmptySelectionLists();
  EXPECT_TRUE(g_SelectedSewings.IsEmpty());
}

}  // namespace
